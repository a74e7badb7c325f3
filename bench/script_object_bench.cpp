// The script value of a script object: making one for a port network, as every function that
// hands networks to a script does, and a complete call of one of its methods through the
// stand-in that refuses short calls in words.

#include "core/port_network/port_network.h"
#include "solver/public/script_object.h"
#include "solver/public/script_port_network.h"

#include <QCoreApplication>
#include <QScriptEngine>
#include <QScriptValue>

#include <benchmark/benchmark.h>

namespace {

// A script engine needs an application object.
void ensureApplication() {
  static int argc = 1;
  static char name[] = "orim_bench";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr)
    new QCoreApplication(argc, argv);
}

void BM_ScriptPortNetworkValue(benchmark::State& state) {
  ensureApplication();
  QScriptEngine engine;
  const PortNetworkPtr network(new Core::PortNetwork());
  for (auto _ : state) {
    QScriptValue value = newScriptObjectValue(&engine, new ScriptPortNetwork(network),
                                              QScriptEngine::ScriptOwnership);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_ScriptPortNetworkValue);

// 1 000 calls of `call` on a port network n per iteration.
void runCalls(benchmark::State& state, const char* call) {
  ensureApplication();
  QScriptEngine engine;
  engine.globalObject().setProperty(
      QStringLiteral("n"),
      newScriptObjectValue(&engine, new ScriptPortNetwork(PortNetworkPtr(new Core::PortNetwork())),
                           QScriptEngine::ScriptOwnership));
  QScriptValue calls = engine.evaluate(
      QStringLiteral("(function () { for (var i = 0; i < 1000; ++i) n.%1; })").arg(call));
  for (auto _ : state) benchmark::DoNotOptimize(calls.call());
}

// A call with an argument.
void BM_ScriptPortNetworkCall(benchmark::State& state) {
  runCalls(state, "setPortOrderOddEven(true)");
}
BENCHMARK(BM_ScriptPortNetworkCall);

// A call without arguments.
void BM_ScriptPortNetworkCallWithoutArguments(benchmark::State& state) {
  runCalls(state, "getNumPorts()");
}
BENCHMARK(BM_ScriptPortNetworkCallWithoutArguments);

}  // namespace
