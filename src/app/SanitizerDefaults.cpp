// The sanitizer build only. Velmor's programs start one another with a clean environment, which
// leaves out the ASAN_OPTIONS and UBSAN_OPTIONS the suite runs them with; these are the same
// settings, built in (an option in the environment still wins). Leaks at exit are the toolkit's
// own, as the suite says.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}
