// The program's entry. The editor window is not built yet: say so honestly instead of pretending.
#include <cstdio>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        std::printf("would open: %s\n", argv[i]);
    std::printf("Quillon: the editor window is not built yet.\n");
    return 0;
}
