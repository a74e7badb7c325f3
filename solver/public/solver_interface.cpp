#include "solver/public/solver_interface.h"

SolverApplicationInterface* solverApplicationInstance = nullptr;
