#include "common/comm/local_message.h"

#include "common/comm/comm_log_p.h"
#include "libraries/support/safe_data_stream.h"

#include <QRandomGenerator>

#include <stdexcept>

namespace {

// Writer over a growing byte array in the message stream settings.
struct MessageWriter {
  QByteArray bytes;
  SafeDataStream stream{&bytes, QIODevice::WriteOnly};
};

}  // namespace

LocalMessage::LocalMessage(qint32 type) : type_(type) {}

LocalMessage::~LocalMessage() = default;

QByteArray LocalMessage::serializeAsParcel() {
  throw std::runtime_error("serializeAsParcel() is unimplemented!");
}

bool LocalMessage::includesSizeHeader() const {
  return false;
}

QByteArray LocalMessage::serializeMessageData() const {
  throw std::runtime_error("serializeMessageData() is unimplemented!");
}

QByteArray LocalMessage::toParcel() {
  if (includesSizeHeader())
    return serializeAsParcel();
  const QByteArray data = serializeMessageData();
  // Sized exactly: what waits to be sent is counted by its size, and a grown
  // array would hold up to twice that.
  QByteArray parcel;
  parcel.reserve(int(sizeof(qint32)) + data.size());
  {
    SafeDataStream stream(&parcel, QIODevice::WriteOnly);
    stream << type_;
  }
  parcel.append(data);
  return parcel;
}

LocalMessagePtr LocalMessage::createFromData(QByteArray data) {
  constexpr int kMinimumSize = 4;
  if (data.size() < kMinimumSize) {
    COMM_LOG_WARN(QStringLiteral("Message size %1 is smaller than minimum size %2.")
                      .arg(data.size())
                      .arg(kMinimumSize));
    return {};
  }
  qint32 type = 0;
  {
    SafeDataStream stream(data.left(kMinimumSize));
    stream >> type;
  }
  LocalMessagePtr message;
  switch (type) {
    case BeginSession:
      message.reset(new BeginSessionMessage());
      break;
    case DataChunk: {
      // A chunk keeps the payload and reads its value in place.
      QSharedPointer<DataChunkMessage> chunk(new DataChunkMessage());
      chunk->unserializePayload(data, kMinimumSize);
      return chunk;
    }
    case Script:
      message.reset(new ScriptMessage());
      break;
    case Progress:
      message.reset(new ProgressMessage());
      break;
    case Output:
      message.reset(new OutputMessage());
      break;
    case EndSession:
      message.reset(new EndSessionMessage());
      break;
    default:
      COMM_LOG_WARN(QStringLiteral("Invalid message type: %1.").arg(type));
      return {};
  }
  message->unserializeMessageData(data.mid(kMinimumSize));
  return message;
}

// ---- BeginSession -----------------------------------------------------------------------

BeginSessionMessage::BeginSessionMessage(quint64 sid) : LocalMessage(BeginSession), sid_(sid) {}

QSharedPointer<BeginSessionMessage> BeginSessionMessage::createWithRandomSid() {
  quint64 sid = 0;
  // 0 means "no session", so it is drawn again. The system generator draws
  // all 64 bits from the operating system, so ids of two programs started at
  // the same moment do not collide.
  while (sid == 0) {
    const quint64 high = QRandomGenerator::system()->generate();
    const quint64 low = QRandomGenerator::system()->generate();
    sid = (high << 32) | low;
  }
  return QSharedPointer<BeginSessionMessage>(new BeginSessionMessage(sid));
}

QByteArray BeginSessionMessage::serializeMessageData() const {
  MessageWriter writer;
  writer.stream << sid_;
  return writer.bytes;
}

void BeginSessionMessage::unserializeMessageData(QByteArray data) {
  // A short payload carries no session id: 0, which the receiver refuses.
  sid_ = 0;
  if (data.size() < 8)
    return;
  SafeDataStream stream(data);
  stream >> sid_;
}

// ---- DataChunk --------------------------------------------------------------------------

DataChunkMessage::DataChunkMessage() : LocalMessage(DataChunk), data_id_(-1) {}

DataChunkMessage::DataChunkMessage(qint32 data_id, QByteArray type_name)
    : LocalMessage(DataChunk), data_id_(data_id), type_name_(std::move(type_name)) {}

int DataChunkMessage::getHeadersSize(bool with_size_field) const {
  return (with_size_field ? 24 : 16) + type_name_.size();
}

QByteArray DataChunkMessage::getValueData() const {
  if (value_offset_ >= payload_.size())
    return QByteArray();
  return QByteArray::fromRawData(payload_.constData() + value_offset_,
                                 payload_.size() - value_offset_);
}

QByteArray DataChunkMessage::chunkHeader(qint32 data_id, const QByteArray& type_name,
                                         qint64 value_size) {
  QByteArray headers;
  headers.reserve(24 + type_name.size());
  {
    SafeDataStream stream(&headers, QIODevice::WriteOnly);
    // The size field counts everything after itself: the rest of the header and the value.
    stream << static_cast<qint64>(16 + type_name.size() + value_size) << qint32(DataChunk)
           << data_id << type_name;
  }
  return headers;
}

QByteArray DataChunkMessage::serializeAsParcel() {
  // A chunk not built by create() has no header region yet; the size field
  // must count the header it is about to get.
  if (chunk_buffer_.size() < getHeadersSize(true))
    chunk_buffer_.resize(getHeadersSize(true));
  const QByteArray headers =
      chunkHeader(data_id_, type_name_, chunk_buffer_.size() - getHeadersSize(true));
  PELZO_SOFT_ASSERT(headers.size() == getHeadersSize(true));
  std::copy(headers.constBegin(), headers.constEnd(), chunk_buffer_.begin());
  QByteArray parcel;
  parcel.swap(chunk_buffer_);
  return parcel;
}

void DataChunkMessage::unserializeMessageData(QByteArray data) {
  unserializePayload(data, 0);
}

void DataChunkMessage::unserializePayload(const QByteArray& payload, int offset) {
  const QByteArray fields =
      QByteArray::fromRawData(payload.constData() + offset, payload.size() - offset);
  SafeDataStream stream(fields);
  stream >> data_id_ >> type_name_;
  // A header that does not read (a name longer than the parcel) leaves no
  // type name, so no reader takes the chunk.
  if (!stream.ok())
    type_name_.clear();
  // Both ways in (createFromData and unserializeMessageData) log as the latter.
  debug_send_to_stream(DebugLevel::Dump,
                       QStringLiteral("DataChunkMessage::unserializeMessageData(): Unpacking "
                                      "message with an object of type \"%1\".")
                           .arg(QString::fromUtf8(type_name_)),
                       DebugDestination::Default);
  payload_ = payload;
  value_offset_ = offset + static_cast<int>(stream.stream_->device()->pos());
}

// ---- Script, Progress, Output, EndSession --------------------------------------------------

ScriptMessage::ScriptMessage(QString script) : LocalMessage(Script), script_(std::move(script)) {}

QByteArray ScriptMessage::serializeMessageData() const {
  MessageWriter writer;
  writer.stream << script_;
  return writer.bytes;
}

void ScriptMessage::unserializeMessageData(QByteArray data) {
  SafeDataStream stream(data);
  stream >> script_;
}

ProgressMessage::ProgressMessage(ProgressState::Type state, double progress, bool text_displayed,
                                 QString text)
    : LocalMessage(Progress),
      state_(state),
      progress_(progress),
      text_displayed_(text_displayed),
      text_(std::move(text)) {}

QByteArray ProgressMessage::serializeMessageData() const {
  MessageWriter writer;
  writer.stream << static_cast<qint32>(state_) << progress_ << text_displayed_ << text_;
  return writer.bytes;
}

void ProgressMessage::unserializeMessageData(QByteArray data) {
  SafeDataStream stream(data);
  // The first read that runs short zeroes its field; the checked reads after
  // it are refused and keep the receiving values.
  qint32 state = 0;
  stream >> state;
  state_ = static_cast<ProgressState::Type>(state);
  stream >> progress_ >> text_displayed_ >> text_;
}

OutputMessage::OutputMessage(MessageLevel::Type level, QString text)
    : LocalMessage(Output), level_(level), text_(std::move(text)) {}

QByteArray OutputMessage::serializeMessageData() const {
  MessageWriter writer;
  writer.stream << static_cast<qint32>(level_) << text_;
  return writer.bytes;
}

void OutputMessage::unserializeMessageData(QByteArray data) {
  SafeDataStream stream(data);
  qint32 level = 0;
  stream >> level;
  level_ = static_cast<MessageLevel::Type>(level);
  stream >> text_;
}

EndSessionMessage::EndSessionMessage() : LocalMessage(EndSession) {}

QByteArray EndSessionMessage::serializeMessageData() const {
  return QByteArray();
}

void EndSessionMessage::unserializeMessageData(QByteArray) {}

void registerLocalMessageMetaTypes() {
  static const int id = qRegisterMetaType<LocalMessagePtr>("LocalMessagePtr");
  Q_UNUSED(id);
}
