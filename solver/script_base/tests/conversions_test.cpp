#include <cmath>

#include "solver/public/script_conversions.h"
#include "solver/script_base/tests/script_fixture.h"

using ConversionTest = ScriptFixture;

TEST_F(ConversionTest, ListsBecomeArraysAndBack) {
  const QList<double> numbers{1.5, -2, 1e300};
  const QScriptValue array = engine_->toScriptValue(numbers);
  ASSERT_TRUE(array.isArray());
  EXPECT_EQ(array.property("length").toInt32(), 3);
  EXPECT_EQ(qscriptvalue_cast<QList<double> >(array), numbers);

  // A non-numeric element reads as NaN; the list keeps the array's length.
  const QList<double> mixed = qscriptvalue_cast<QList<double> >(eval("[1, 'abc', 3]"));
  ASSERT_EQ(mixed.size(), 3);
  EXPECT_EQ(mixed[0], 1);
  EXPECT_TRUE(std::isnan(mixed[1]));
  EXPECT_EQ(mixed[2], 3);

  EXPECT_TRUE(qscriptvalue_cast<QList<double> >(eval("5")).isEmpty());
  EXPECT_TRUE(qscriptvalue_cast<QList<QString> >(eval("({})")).isEmpty());

  const auto nested = qscriptvalue_cast<QList<QList<double> > >(eval("[[1, 2], [], [3]]"));
  EXPECT_EQ(nested, (QList<QList<double> >{{1, 2}, {}, {3}}));
  const auto texts = qscriptvalue_cast<QList<QList<QString> > >(eval("[['a', 1], ['b']]"));
  EXPECT_EQ(texts, (QList<QList<QString> >{{"a", "1"}, {"b"}}));
}

TEST_F(ConversionTest, VectorsTravelAsOpaqueValues) {
  const QVector<double> vector{1, 2, 3};
  engine_->globalObject().setProperty("v", engine_->toScriptValue(vector));
  EXPECT_TRUE(eval("v").isVariant());
  EXPECT_EQ(qscriptvalue_cast<QVector<double> >(eval("v")), vector);
  // A plain array is no vector.
  EXPECT_TRUE(qscriptvalue_cast<QVector<double> >(eval("[1, 2, 3]")).isEmpty());

  const QList<QVector<qint64> > wide{{Q_INT64_C(9007199254740993)}, {-1, 0}};
  engine_->globalObject().setProperty("w", engine_->toScriptValue(wide));
  EXPECT_TRUE(eval("w").isArray());
  EXPECT_EQ(qscriptvalue_cast<QList<QVector<qint64> > >(eval("w")), wide);
}

class Probe : public QObject {
  Q_OBJECT
};

TEST_F(ConversionTest, PointersAreEngineOwnedObjects) {
  ScriptConversion::registerPointerType<Probe>(engine_.get(), "Probe*");
  ScriptConversion::registerListType<QList<Probe*> >(engine_.get());
  QPointer<Probe> owned = new Probe;
  Probe parent;
  Probe* child = new Probe;
  child->setParent(&parent);
  engine_->globalObject().setProperty("list",
                                      engine_->toScriptValue(QList<Probe*>{owned.data(), child}));
  const auto back = qscriptvalue_cast<QList<Probe*> >(eval("[list[0], list[1], 7]"));
  EXPECT_EQ(back, (QList<Probe*>{owned.data(), child, nullptr}));
  EXPECT_TRUE(engine_->toScriptValue(static_cast<Probe*>(nullptr)).isNull());

  // Once the script lets go, the engine deletes the object without parent only.
  eval("list = null");
  engine_->collectGarbage();
  EXPECT_TRUE(owned.isNull());
  EXPECT_EQ(parent.children().size(), 1);
}

namespace Demo {
// A record a function hands out as it is, for the script to hand back.
struct Record {
  int value = 0;
};
}  // namespace Demo
Q_DECLARE_METATYPE(Demo::Record)

#include "conversions_test.moc"

// What a script holds in variant form prints in its own terms, as script objects do, never as
// the C++ type ("QVariant(QVector<double>)"); it stays what the functions take back.
TEST_F(ConversionTest, VariantsPrintInTheScriptsTerms) {
  QScriptValue global = engine_->globalObject();
  global.setProperty("d", engine_->toScriptValue(QVector<double>{1.5, 2}));
  global.setProperty("b", engine_->toScriptValue(QVector<quint8>{7}));
  global.setProperty("i", engine_->toScriptValue(QVector<int>{-1}));
  global.setProperty("w", engine_->toScriptValue(QVector<qint64>{1}));
  global.setProperty("u", engine_->toScriptValue(QVector<quint64>{1}));
  global.setProperty("r", engine_->newVariant(QVariant::fromValue(Demo::Record{3})));
  global.setProperty("t", engine_->newVariant(QVariant(QStringLiteral("text"))));
  global.setProperty("n", engine_->newVariant(QVariant(2.5)));
  const struct {
    const char* script;
    const char* printed;
  } cases[] = {
      {"'' + d", "[object DoubleVector]"},
      {"String(Util.createDoubleVectorFromArray([1, 2]))", "[object DoubleVector]"},
      {"b.toString()", "[object UInt8Vector]"},
      {"'' + i", "[object Int32Vector]"},
      {"'' + w + ' ' + u", "[object Int64Vector] [object UInt64Vector]"},
      {"'' + r", "[object Record]"},
      {"[d, r].join()", "[object DoubleVector],[object Record]"},
      // Variants with a text of their own keep it.
      {"'' + t + ' ' + n", "text 2.5"},
      {"Fs.getPathFilename(d)", "[object DoubleVector]"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.script).toString(), c.printed) << c.script;
  // Nothing else changes: still opaque objects that the functions take back.
  EXPECT_EQ(eval("typeof d").toString(), "object");
  EXPECT_EQ(eval("Util.createArrayFromDoubleVector(d).join(' ')").toString(), "1.5 2");
  EXPECT_EQ(qscriptvalue_cast<QVector<double> >(eval("d")), (QVector<double>{1.5, 2}));
  EXPECT_EQ(qscriptvalue_cast<Demo::Record>(eval("r")).value, 3);
}

// A length that the object does not back with elements would have the conversion read and
// allocate every hole: minutes of work and then an out-of-memory abort of the solver.
TEST_F(ConversionTest, HugeLengthsWithoutElementsAreRefused) {
  const char* calls[] = {
      "Util.createDoubleVectorFromArray({length: 1e9})",
      "Util.createDoubleVectorFromArray(new Array(3e8))",
      "createDoubleVectorFromArray(new Array(3e8))",
      "_cli_arguments = new Array(3e8); Cli.getArgumentCount()",
  };
  for (const char* call : calls)
    EXPECT_EQ(errorOf(call),
              "Cannot convert a sparse array of length " +
                  QString(QString(call).contains("1e9") ? "1000000000" : "300000000") + ".")
        << call;
  // A dense array above the checked size still converts whole.
  EXPECT_EQ(eval("var a = []; for (var i = 0; i < 1100000; ++i) a.push(i);"
                 " Util.createArrayFromDoubleVector(Util.createDoubleVectorFromArray(a))[1099999]")
                .toInt32(),
            1099999);
}
