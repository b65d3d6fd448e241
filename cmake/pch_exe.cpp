// Compiles the precompiled header that the executables reuse.
int main() {
    return 0;
}
