// The test programs' precompiled headers are made while compiling this file (see
// cmake/GlintarPrecompiledHeaders.cmake); it has no code of its own.
