#include <cstdio>

int main()
{
    std::fputs("k730-drivesim: not implemented yet\n", stderr);
    return 1;
}
