// Linked into every test and fuzz program: fontconfig keeps a cache it never
// frees, so a program that sets up windows once (a test program running many
// window tests, a fuzz program building its GUI for the first input) would
// have the leak checker report it. Only that library is let off.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
