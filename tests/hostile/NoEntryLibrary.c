/* A shared library that is a library, but not the engine: it lacks the
 * engine's entry point. */
int hostile_not_the_engine(void) { return 42; }
