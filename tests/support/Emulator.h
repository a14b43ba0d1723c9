#pragma once

#include "support/SystemCalls.h"

// Whether the test program runs under a user-mode emulator (the arm64 build run by qemu-user on
// x86-64): the kernel then tells the emulator's system calls, not the program's. A test that needs
// what such an emulator does not give skips there and says why.
inline bool underEmulator()
{
    return !SystemCalls::numbersAreOwn();
}
