// Every method of every script namespace and script object, called through the built solver
// with too few arguments: the answer names the missing argument in the script's terms, never a
// C++ signature, and no call ends the run.

#include "testing/orim_process.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

class ShortCalls : public orim_test::OrimProcessTest {
 protected:
  // Runs `script` and returns the lines it wrote with Out.info.
  QStringList run(const QByteArray& script) {
    write("t.js", script);
    EXPECT_EQ(OrimProcessTest::run({"--solver", "-g", "t.js"}), 0);
    const QString text = QString::fromUtf8(readFile("stderr_solver.txt"));
    QStringList lines;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
      // Not the solver's own lines: "Input file ... loaded" and the log of reported errors.
      if (!line.startsWith("Input file ") && !line.startsWith('<'))
        lines.append(line);
    return lines;
  }
};

// The sweep: every function-valued member of every global namespace and of a new object of
// every global constructor is called without arguments; each answer that is an error goes out
// as one line "<where>: <message>".
const char kSweep[] = R"js(
var lines = [];
function probe(label, object) {
  // What a script can find: the enumerated names, and every own name of the object and of its
  // prototype, the signature-qualified ones ("calculateAll(ScriptPortNetwork*,...)") included.
  var names = [];
  function note(name) {
    // Not clear(): every later call would find the object emptied.
    if (names.indexOf(name) < 0 && name != 'constructor' && name != 'clear') names.push(name);
  }
  for (var key in object) note(key);
  var own = Object.getOwnPropertyNames(object);
  var proto = Object.getPrototypeOf(object);
  if (proto && proto !== Object.prototype) own = own.concat(Object.getOwnPropertyNames(proto));
  for (var n = 0; n < own.length; ++n) note(own[n]);
  for (var i = 0; i < names.length; ++i) {
    var f = object[names[i]];
    if (typeof f != 'function') continue;
    try {
      f.call(object);
    } catch (e) {
      lines.push(label + '.' + names[i] + ': ' + String(e).replace(/\n/g, ' '));
    }
  }
  // An object prints as the kind the script knows.
  lines.push(label + ' prints as ' + String(object));
}
var globals = Object.getOwnPropertyNames(this);
for (var j = 0; j < globals.length; ++j) {
  var name = globals[j];
  // Not System: a complete call of its exit() would end the run.
  if (name == 'System' || !/^[A-Z]/.test(name)) continue;
  var value = this[name];
  if (value && typeof value == 'object')
    probe(name, value);
  else if (typeof value == 'function') {
    var made = null;  // CausalityMethod, for one, has no constructor
    try { made = new value(); } catch (e) {}
    if (made && typeof made == 'object') probe('new ' + name, made);
  }
}
Out.info('probed ' + lines.length);
for (var k = 0; k < lines.length; ++k) Out.info(lines[k]);
0;
)js";

TEST_F(ShortCalls, NoAnswerNamesACppSignature) {
  QStringList lines = run(kSweep);
  // The methods without arguments ran and may have written lines of their own before these.
  while (!lines.isEmpty() && !lines.first().startsWith("probed ")) lines.removeFirst();
  ASSERT_FALSE(lines.isEmpty());
  // What the engine says of a call it cannot dispatch, an assertion, and what C++ types look
  // like; a signature-qualified name itself is the script's to spell.
  const QRegularExpression cpp(QStringLiteral(
      "candidates|Condition|::|\\*|QList<|QVector<|QString\\b|\\bScript[A-Z][A-Za-z]*\\("));
  int refused = 0;
  int signatures = 0;
  for (const QString& line : lines.mid(1)) {
    const int colon = line.indexOf(QStringLiteral("): "));
    const QString answer = colon < 0 ? line : line.mid(colon + 3);
    if (colon >= 0)
      ++signatures;
    EXPECT_FALSE(cpp.match(answer).hasMatch()) << line.toStdString();
    refused += line.contains(QStringLiteral(" as its first argument; it was called with no "
                                            "arguments."))
                   ? 1
                   : 0;
  }
  // The namespaces and objects have well over a hundred methods that take arguments.
  EXPECT_GT(refused, 140) << lines.join('\n').toStdString();
  // Objects print as the kind the script made, e.g. "new PortNetwork prints as [object
  // PortNetwork]"; the engine's own print named the C++ class ("ScriptPortNetwork(name = ...").
  EXPECT_TRUE(lines.contains(QStringLiteral("new PortNetwork prints as [object PortNetwork]")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Common prints as [object Common]")));
  // Their signature-qualified names answer the same way.
  EXPECT_GT(signatures, 140) << lines.join('\n').toStdString();
  // The namespaces hide what QObject would offer: calling destroyed() ended the solver.
  EXPECT_FALSE(lines.join('\n').contains("destroyed"));
}

TEST_F(ShortCalls, TheMissingArgumentIsNamed) {
  const QStringList lines = run(R"js(
function answer(call) {
  try {
    call();
    return 'no error';
  } catch (e) {
    return String(e);
  }
}
var n = new PortNetwork();
var cases = [
  function () { SmartFixtureDeembedding.calculateFixtureDeembedding(); },
  function () { SmartFixtureDeembedding.calculateFixtureDeembedding(n); },
  function () { SmartFixtureDeembedding.autoCorrectFixture(n); },
  function () { Analysis.calculateEye(n); },
  function () { n.convertPortDefinitionType(); },
  function () { n.calculateFittingParameters(); },
  function () { n.interpolateMatrix(1e9, 2e9); },
  function () { Cat.checkNextFext(null); },
  function () { new TdrTdtSettings().setChannelPort(1); },
  function () { new EulFextSettings().setTraceThicknessMil(); },
  function () { EulFext.calculateDkDf(n, n); },
  // Enough arguments: the method's own checks answer, under its own name.
  function () { n.getMatrixComponentReData(0, 0); },
  function () { var s = new TdrTdtSettings(); s.setChannelPort(1, 2); },
  function () { if (typeof TdrTdt.destroyed != 'undefined') throw new Error('visible'); },
];
for (var i = 0; i < cases.length; ++i) Out.info(answer(cases[i]));
0;
)js");
  const QString none = QStringLiteral("; it was called with no arguments.");
  const QString one = QStringLiteral("; it was called with 1 argument.");
  const QString two = QStringLiteral("; it was called with 2 arguments.");
  const QStringList expected = {
      "Error: calculateFixtureDeembedding: calculateFixtureDeembedding expects a network as its "
      "first argument" +
          none,
      "Error: calculateFixtureDeembedding: calculateFixtureDeembedding expects a "
      "SmartFixtureDeembeddingSettings value as its second argument" +
          one,
      "Error: autoCorrectFixture: autoCorrectFixture expects a SmartFixtureDeembeddingSettings "
      "value as its second argument" +
          one,
      "Error: calculateEye: calculateEye expects an EyeAnalysisSettings value as its second "
      "argument" +
          one,
      "Error: convertPortDefinitionType: convertPortDefinitionType expects a list of port "
      "mappings as its first argument" +
          none,
      "Error: calculateFittingParameters: calculateFittingParameters expects a FittingOptions "
      "value as its first argument" +
          none,
      "Error: interpolateMatrix: interpolateMatrix expects a whole number as its third argument" +
          two,
      "Error: checkNextFext: checkNextFext expects a CatNextFextCriterionSettings object as its "
      "second argument" +
          one,
      "Error: setChannelPort: setChannelPort expects a whole number as its second argument" + one,
      "Error: setTraceThicknessMil: setTraceThicknessMil expects a number as its first argument" +
          none,
      "Error: calculateDkDf: calculateDkDf expects an EulFextSettings object as its third "
      "argument" +
          two,
      "Error: getMatrixComponentReData: getMatrixComponentReData has nothing to work on: the "
      "network holds no parameter data.",
      "no error",
      "no error",
  };
  ASSERT_EQ(lines.size(), expected.size()) << lines.join('\n').toStdString();
  for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
}

}  // namespace
