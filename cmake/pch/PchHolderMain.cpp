// Compiles a precompiled header once for the test suites that reuse it.
int main() { return 0; }
