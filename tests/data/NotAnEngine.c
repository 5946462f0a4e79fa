/* A shared library that is not the engine: it lacks the entry point. */
int cds_not_an_engine(void) { return 0; }
