#pragma once
// The engine library, opened at run time at the first open that has a
// packet, once per process, and kept until the program ends.

namespace data {

// Records the calling thread as the one on which engine objects may be
// created; the application object calls it in its initialise step.
void InitializeEngineThread();
// Undoes InitializeEngineThread; the last step of the program's end.
void UninitializeEngineThread();

// Releases the engine library if it was loaded. Called once at the end,
// after every dataset has been destroyed.
void UnloadEngineLibrary();

// Test seam: the one file (or the folder holding it) the library is taken
// from instead of the executable's folder; an empty text restores that.
void SetEngineLibraryPathOverride(const char* path);

}  // namespace data
