// Linked into every test program. The font configuration library that the GUI layer loads keeps
// caches for the life of the process; they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

// The address sanitizer's record of the dynamic thread-local blocks of loaded modules, kept by
// intercepting their lookups, now and then holds a bogus range for one of them; the leak check at
// exit then crashes scanning it ("Tracer caught signal 11", after every case passed). Without the
// interception the blocks are still found, through the C library's own table of them on the heap.
// Settings given in ASAN_OPTIONS still apply on top.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
