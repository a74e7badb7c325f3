// OpenMP's idle threads wait actively by default: each spins on its core for
// a while after every parallel region. With one core busy elsewhere (the
// workbench beside a solver, a second solver) the thread that shares that
// core is descheduled while the others spin, and every region's barrier
// waits for it: an interpolation of 1 ms took 30 to 80 ms. The program
// therefore runs with passive waiting unless the user chose a policy.
//
// libgomp reads its environment once, when it is loaded, and the C library
// sets up the environment again after the executable's pre-initialisation
// functions, so the setting cannot be made in-process before OpenMP starts.
// Instead the executable re-executes itself once, at start-up and before
// any thread exists, with the variable set. Linked into the executables as
// an object library; nothing calls it.

#include <cstdlib>

#include <unistd.h>

namespace {

void runWithPassiveOpenMpWaiting(int, char** argv, char**) {
  if (std::getenv("OMP_WAIT_POLICY") != nullptr || std::getenv("GOMP_SPINCOUNT") != nullptr)
    return;
  if (setenv("OMP_WAIT_POLICY", "passive", 0) != 0 || std::getenv("OMP_WAIT_POLICY") == nullptr)
    return;
  execv("/proc/self/exe", argv);
  // Not re-executed (no /proc): the program runs on with OpenMP's default.
}

__attribute__((section(".init_array"), used)) void (*const kRunWithPassiveOpenMpWaiting)(
    int, char**, char**) = runWithPassiveOpenMpWaiting;

}  // namespace
