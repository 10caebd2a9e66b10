// The one source of the layer checks' shared libraries (CMakeLists.txt): their code is the
// whole archive of a layer's library.
