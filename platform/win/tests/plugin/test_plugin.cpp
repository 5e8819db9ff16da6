// Loaded by the tests of the library loader.
extern "C" __attribute__((visibility("default"))) int zr_test_plugin_answer(int x) { return x * 2 + 1; }
