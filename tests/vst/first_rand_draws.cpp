// The first two values of this C library's unseeded rand sequence.
#include <cstdio>
#include <cstdlib>

int main() {
    const int first = std::rand();
    const int second = std::rand();
    std::printf("%d %d\n", first, second);
    return 0;
}
