/*
 * Keeps the table of COM settings with its default values, looks entries up by name, and moves the
 * table to and from CSV and a binary stream. parameters_ holds the entries in display order, and
 * parameter_hash_ maps each lower-case name to an index in it, so the map has to be rebuilt
 * whenever the table is replaced. Typed reads go through find and then valueOf, which insists on
 * the exact kind. Changes by text, from a caller or a CSV file, go through the parser of the
 * single parameter, which leaves names and kinds alone, so the map stays valid.
 */
#include "core/cat/cat_com_settings.h"

#include "libraries/support/csv.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/text_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace Core {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::CatComSettings", text);
}

// The order here is the order of the CSV and binary forms. Entries of one group must stand
// together, since the CSV export starts a new heading whenever the group changes.
QVector<CatComParameter> defaultParameters() {
  using P = CatComParameter;
  using Reals = QVector<double>;
  using Ints = QVector<qint32>;
  const QString none;
  const QString tmin = QStringLiteral("[min:step:max] - ");
  const QString cont = QStringLiteral("Continuous time filter, ");
  const QString matching = QStringLiteral(" - values matching g_DC values or a single value");
  const QString logical = QStringLiteral("logical");
  // The type of each value fixes the kind its reader must ask for: N_b is a real although it
  // counts taps, while L and M are integers. Reals need a decimal point, because a plain 14 after
  // a group number would be ambiguous between the double and bool constructors. Lists need braces:
  // Reals{12} is one element of 12, Reals(12) would be twelve zeros.
  return {
      P(0, "f_b", 12.890625, "GBd", none),
      P(0, "f_min", 0.05, "GHz", none),
      P(0, "Delta_f", 0.01, "GHz", none),
      P(0, "C_d", Reals{0.00025, 0.00025}, "nF", "[TX RX]"),
      P(0, "z_p select", Ints{1}, none, "[z_p test cases to run]"),
      P(0, "z_p (TX)", Reals{12}, "mm", "[Thru TX package trace lengths]"),
      P(0, "z_p (NEXT)", Reals{12}, "mm", "[NEXT TX package trace lengths]"),
      P(0, "z_p (FEXT)", Reals{12}, "mm", "[FEXT TX package trace lengths]"),
      P(0, "z_p (RX)", Reals{12}, "mm", "[Victim RX package trace lengths]"),
      P(0, "C_p", Reals{0.00018, 0.00018}, "nF",
        "[TX RX] - single-ended package capacitance at package-to-board interface"),
      P(0, "R_0", 50.0, "Ohm", none),
      P(0, "R_d", Reals{55, 55}, "Ohm", "[TX RX]"),
      P(0, "f_r", 0.75, "*fb", none),
      P(0, "c(0)", 0.62, none, "Transmitter equalizer, minimum cursor coefficient"),
      P("c(-1)", CatComSweep{-0.18, 0.06, 0.0}, none,
        tmin + "Transmitter equalizer, pre-cursor coefficient possible values"),
      P("c(1)", CatComSweep{-0.38, 0.19, 0.0}, none,
        tmin + "Transmitter equalizer, post-cursor coefficient possible values"),
      P("g_DC", CatComSweep{-12.0, 6.0, 0.0}, "dB", tmin + cont + "DC gain - possible values"),
      P(0, "f_z", 6.4453125, "GHz", cont + "zero frequency" + matching),
      P(0, "f_p1", 6.4453125, "GHz", cont + "first pole frequency" + matching),
      P(0, "f_p2", 25.78125, "GHz", cont + "second pole frequency" + matching),
      P(0, "A_v", 0.4, "V", "Transmitter differential peak output voltage, Victim"),
      P(0, "A_fe", 0.4, "V", "Transmitter differential peak output voltage, far-end aggressor"),
      P(0, "A_ne", 0.6, "V", "Transmitter differential peak output voltage, near-end aggressor"),
      P("L", qint32(2), none, "Number of signal levels"),
      P("M", qint32(32), none, "Samples per UI"),
      P(0, "N_b", 14.0, "UI", "Decision feedback equalizer (DFE) length"),
      P(0, "b_max(1)", 1.0, none, "DFE magnitude limit, first coefficient (ignored if Nb=0)"),
      P(0, "b_max(2..N_b)", 1.0, none,
        "DFE magnitude limit, second coefficient and on (ignored if Nb<2)"),
      P(0, "sigma_RJ", 0.01, "UI", "Random jitter RMS (modeled as ERJ in subclause 92.8.3.8.2)"),
      P(0, "A_DD", 0.05, "UI", "Dual-Dirac jitter, peak (modeled as EBUJ in subclause 92.8.3.8.2)"),
      P(0, "eta_0", 5.2e-08, "V^2/GHz", "One-sided noise spectral density"),
      P(0, "SNR_TX", 27.0, "dB", "Transmitter signal-to-noise ratio"),
      P(0, "R_LM", 1.0, none, "Level separation mismatch ratio"),
      P(0, "DER_0", 1e-05, none, "Target detector error ratio"),
      P(1, "COM Pass threshold", 3.0, "dB", none),
      P(1, "Include PCB", false, logical, none),
      P(2, "Display frequency domain", true, logical, none),
      P(2, "Port Order", Ints{1, 3, 2, 4}, none, "Port order of the sNp file"),
      P(3, "RX_CALIBRATION", false, logical, none),
      P(3, "Sigma BBN step", 0.005, "V", "Noise source iteration step for Rx calibration"),
      P(3, "IDEAL_TX_TERM", false, logical, none),
      P(3, "T_r", 0.008, "ns", none),
      P(4, "INC_PACKAGE", true, logical, "0 means no zero package"),
      P(4, "IDEAL_RX_TERM", false, logical, none),
      P(4, "INCLUDE_CTLE", true, logical, none),
      P(4, "INCLUDE_TX_RX_FILTER", true, logical, none),
      P(5, "package_tl_tau", 0.006141, "ns", none),
      P(5, "package_tl_gamma0_a1_a2", Reals{0, 0.001734, 0.0001455}, none, none),
      P(5, "package_Z_c", 78.2, "Ohm", none),
      P(6, "board_tl_tau", 0.006191, "ns", none),
      P(6, "board_tl_gamma0_a1_a2", Reals{0, 0.0004114, 0.0002547}, none, none),
      P(6, "board_Z_c", 109.8, "Ohm", none),
      P(6, "z_bp (TX)", 151.0, "mm", none),
      P(6, "z_bp (NEXT)", 72.0, "mm", none),
      P(6, "z_bp (FEXT)", 72.0, "mm", none),
      P(6, "z_bp (RX)", 151.0, "mm", none),
  };
}

// A parsed CSV cell as text: numbers in their shortest round-trip form, bytes as UTF-8.
QString cellText(const CsvTable& table, int column, int row) {
  // Columns may differ in length, so a line without a value cell yields an empty text and not an
  // access past the end.
  if (column >= table.size() || row >= table[column].size())
    return QString();
  const QVariant& cell = table[column][row];
  if (!cell.isValid() || cell.isNull())
    return QString();
  // The parameter parser works on text and chooses the type by the parameter's kind, so a cell
  // already held as a number is turned back into text.
  if (cell.type() == QVariant::Double)
    return numberToRoundTripString(cell.toDouble());
  // Our own export guards texts that a spreadsheet would evaluate.
  return csvTextWithoutFormulaGuard(QString::fromUtf8(cell.toByteArray()));
}

template <class T>
T valueOf(const CatComParameter& parameter) {
  // get_if gives null unless the alternative is exactly T; nothing is converted. Asking for N_b as
  // qint32 therefore throws, although its value is whole.
  const T* value = std::get_if<T>(&parameter.value());
  if (value == nullptr)
    PELZO_THROW_LOGIC_ERROR(QStringLiteral("COM parameter \"%1\" does not hold a value of kind %2.")
                                .arg(parameter.name())
                                .arg(CatComParameterValue(T()).index()));
  return *value;
}

}  // namespace

QString catComParameterGroupNames(qint32 group) {
  // The position is the group number used in defaultParameters, so the order must not change. A
  // number outside 0 to 6 gives a null text.
  static const QStringList names = {QStringLiteral("Table 93A-1 parameters"),
                                    QStringLiteral("Operational control"),
                                    QStringLiteral("I/O control"),
                                    QStringLiteral("Receiver testing"),
                                    QStringLiteral("Non standard control options"),
                                    QStringLiteral("Table 93A-2 parameters"),
                                    QStringLiteral("Table 92-12 parameters")};
  return group >= 0 && group < names.size() ? names[group] : QString();
}

CatComSettings::CatComSettings() : parameters_(defaultParameters()) {
  rebuildParameterHash();
}

CatComSettings::CatComSettings(const CatComSettings& other)
    : DataStreamRawEncodable(), parameters_(other.parameters_) {
  // The map holds plain indices, so it is derived again from the copied table.
  rebuildParameterHash();
}

CatComSettings& CatComSettings::operator=(const CatComSettings& other) {
  if (this != &other) {
    parameters_ = other.parameters_;
    rebuildParameterHash();
  }
  return *this;
}

void CatComSettings::rebuildParameterHash() {
  parameter_hash_.clear();
  for (int i = 0; i < parameters_.size(); ++i) {
    const QString key = parameters_[i].name().toLower();
    // With a repeated name, which a decoded table could contain, the first entry stays the one
    // that is found. Lower-case keys make lookups ignore case.
    if (!parameter_hash_.contains(key))
      parameter_hash_.insert(key, i);
  }
}

const CatComParameter* CatComSettings::find(const QString& name) const {
  // An unknown name trips the soft assertion and gives null, so callers must check. The pointer
  // refers into parameters_ and must not be kept across a change of the table.
  if (!PELZO_SOFT_ASSERT(parameter_hash_.count(name.toLower()) > 0))
    return nullptr;
  return &parameters_[parameter_hash_.value(name.toLower())];
}

// The specialisations share one rule: an unknown name gives a zero or empty value, while a known
// name of another kind throws in valueOf.
template <>
double CatComSettings::getParameterValue<double>(const QString& name) const {
  const CatComParameter* parameter = find(name);
  return parameter != nullptr ? valueOf<double>(*parameter) : 0.0;
}

template <>
qint32 CatComSettings::getParameterValue<qint32>(const QString& name) const {
  const CatComParameter* parameter = find(name);
  return parameter != nullptr ? valueOf<qint32>(*parameter) : 0;
}

template <>
CatComSweep CatComSettings::getParameterValue<CatComSweep>(const QString& name) const {
  const CatComParameter* parameter = find(name);
  return parameter != nullptr ? valueOf<CatComSweep>(*parameter) : CatComSweep();
}

// An unknown name gives an empty list, so check the size before indexing.
template <>
QVector<double> CatComSettings::getParameterValue<QVector<double>>(const QString& name) const {
  const CatComParameter* parameter = find(name);
  return parameter != nullptr ? valueOf<QVector<double>>(*parameter) : QVector<double>();
}

template <>
QVector<qint32> CatComSettings::getParameterValue<QVector<qint32>>(const QString& name) const {
  const CatComParameter* parameter = find(name);
  return parameter != nullptr ? valueOf<QVector<qint32>>(*parameter) : QVector<qint32>();
}

QString CatComSettings::getParameterValueString(const QString& name) const {
  const CatComParameter* parameter = find(name);
  return parameter != nullptr ? parameter->getValueString() : QString();
}

// The returned note is empty both when the text read whole and when there is no such name; in the
// second case nothing is stored.
QString CatComSettings::setParameterValueString(const QString& name, const QString& text) {
  if (find(name) == nullptr)
    return QString();
  // find returns a const entry, so the index is looked up again to get a writable one.
  return catComParseParameterValueNoted(text, parameters_[parameter_hash_.value(name.toLower())]);
}

// True just for a single real. Integers, lists, ranges and sweeps give false, as does an unknown
// name.
bool CatComSettings::isParameterValueType(const QString& name) const {
  const CatComParameter* parameter = find(name);
  return parameter != nullptr && parameter->kind() == CatComValueReal;
}

QString CatComSettings::loadParametersFromCsv(const QString& file_path, QStringList* notes) {
  const QString failure = tr("Cannot parse file \"%1\": %2");
  const QString shown = QDir::toNativeSeparators(file_path);
  QByteArray data;
  const QString read_error = readFileContents(file_path, data);
  // Up to the loop nothing has been stored, so a file that cannot be read or parsed leaves the
  // settings as they were.
  if (!read_error.isEmpty())
    return failure.arg(shown, read_error);
  CsvTable table;
  const QString parse_error = parseCsv(data, table);
  if (!parse_error.isEmpty())
    return failure.arg(shown, parse_error);
  // The table is indexed by column first, so table[0] is the column of names and its length sets
  // the number of lines visited.
  if (table.isEmpty() || table[0].isEmpty())
    return failure.arg(shown, tr("No data present."));

  for (int row = 0; row < table[0].size(); ++row) {
    const QString name = cellText(table, 0, row);
    // Group headings such as "[I/O control]" are for the reader of the file; the group is not
    // taken from them.
    if (name.startsWith(QLatin1Char('[')))
      continue;
    // Looks in the map directly and not through find, because an unknown name in a file is
    // expected input: it is logged and the remaining lines still load.
    const auto found = parameter_hash_.constFind(name.toLower());
    if (found == parameter_hash_.constEnd()) {
      logWarning(
          QStringLiteral("While loading COM settings CSV: No such parameter \"%1\".").arg(name));
      continue;
    }
    // Only the name and value columns are used. Settings absent from the file keep their present
    // value, and if a name occurs twice the later line is applied last.
    const QString note =
        catComParseParameterValueNoted(cellText(table, 1, row), parameters_[found.value()]);
    if (notes != nullptr && !note.isEmpty())
      *notes << note;
  }
  // An empty return means the file was read, even if names were skipped or notes added.
  return QString();
}

QString CatComSettings::saveParametersToCsv(const QString& file_path) const {
  std::vector<std::vector<QVariant>> columns(4);
  // Appends to all four columns at once, which keeps them equally long and the cells of a line
  // together.
  auto add_line = [&columns](const QString& a, const QString& b, const QString& c,
                             const QString& d) {
    columns[0].emplace_back(a);
    columns[1].emplace_back(b);
    columns[2].emplace_back(c);
    columns[3].emplace_back(d);
  };
  const QString empty(QLatin1String(""));
  for (int i = 0; i < parameters_.size(); ++i) {
    const CatComParameter& parameter = parameters_[i];
    // A heading goes before the first entry and wherever the group differs from the entry before.
    // Between DER_0 of group 0 and "COM Pass threshold" of group 1 this writes "[Operational
    // control]".
    if (i == 0 || parameter.group() != parameters_[i - 1].group())
      add_line(QStringLiteral("[%1]").arg(catComParameterGroupNames(parameter.group())), empty,
               empty, empty);
    add_line(parameter.name(), parameter.getValueString(), parameter.units(),
             parameter.description());
  }
  const QByteArray bytes = serializeTableToCsv(columns, QByteArray("\n"));
  return saveDataToFile(file_path, bytes.constData(), bytes.size());
}

SafeDataStream& CatComSettings::encode(SafeDataStream& stream) const {
  stream << kVersion;
  stream.writeCount(parameters_.size());
  // Each entry writes its own version as well, so the table and the entry formats are versioned
  // separately.
  for (const CatComParameter& parameter : parameters_) parameter.encode(stream);
  return stream;
}

SafeDataStream& CatComSettings::unserialize(SafeDataStream& stream) {
  static const char kFunction[] = "Core::CatComSettings::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  // Comes after the version check, so an unsupported version leaves the table untouched, whereas a
  // failure further on leaves it empty.
  parameters_.clear();
  QVector<CatComParameter> read;
  quint64 count = 0;
  // Every entry holds at least its version, group, three text lengths and kind.
  if (stream.readCount(count, 4 + 4 + 3 * stream.minWireBytes<QString>() + 4, 0)) {
    read.reserve(static_cast<int>(count));
    for (quint64 i = 0; i < count && stream.ok(); ++i) {
      CatComParameter parameter;
      parameter.unserialize(stream);
      read.append(parameter);
    }
  }
  // The decoded table replaces the defaults as a whole, with its names, groups and kinds; entries
  // it lacks are not filled in.
  if (stream.ok())
    parameters_ = std::move(read);
  // Runs after a failed read too, since the old indices would otherwise point into an emptied
  // table.
  rebuildParameterHash();
  return stream;
}

qint64 CatComSettings::encodedSize() const {
  // 4 bytes for the version and 8 for the count, matching the start of encode.
  qint64 size = 4 + 8;
  for (const CatComParameter& parameter : parameters_) size += parameter.encodedSize();
  return size;
}

}  // namespace Core
