#pragma once
// The messages that travel between the workbench and its solver process, one
// per parcel, and their byte forms.
//
// Parcel: size N (signed 64-bit, the bytes after it), message type (signed
// 32-bit), then the message data. All fields are big-endian in the data stream
// format version 12 with double precision; a text is a 64-bit UTF-8 byte count
// and the bytes.
//
//   1 BeginSession  sid (unsigned 64-bit)
//   2 DataChunk     data id (int32), type name (64-bit count, bytes), value bytes
//   4 Script        script text
//   5 Progress      state (int32), progress (double), text_displayed (bool), text
//   6 Output        level (int32), text
//   7 EndSession    nothing
//
// The socket worker adds the size field to every parcel except data chunks,
// which write their whole parcel themselves so the value is never copied.

#include "libraries/support/log.h"
#include "libraries/support/progress_state.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <exception>
#include <functional>

class LocalMessage;
using LocalMessagePtr = QSharedPointer<LocalMessage>;

// Raised when the value of a received data chunk cannot be read.
class LocalMessageError : public std::exception {
 public:
  const char* what() const noexcept override { return "Local message deserialization error"; }
};

class LocalMessage : public QObject {
  Q_OBJECT
 public:
  enum Type : qint32 {
    BeginSession = 1,
    DataChunk = 2,
    Script = 4,
    Progress = 5,
    Output = 6,
    EndSession = 7,
  };

  ~LocalMessage() override;

  qint32 getType() const { return type_; }

  // The whole parcel, size field included (only data chunks build it).
  virtual QByteArray serializeAsParcel();
  virtual bool includesSizeHeader() const;
  // The message data that follows the type number.
  virtual QByteArray serializeMessageData() const;
  virtual void unserializeMessageData(QByteArray data) = 0;

  // The bytes to hand to the socket controller together with
  // includesSizeHeader(): without the size field unless the message has it.
  QByteArray toParcel();

  // The message of a received payload (a parcel less its size field), or null
  // when the payload is too short or names no message kind.
  static LocalMessagePtr createFromData(QByteArray data);

 protected:
  explicit LocalMessage(qint32 type);

 private:
  const qint32 type_;
};

class BeginSessionMessage : public LocalMessage {
  Q_OBJECT
 public:
  explicit BeginSessionMessage(quint64 sid = 0);
  // A session id from a freshly seeded generator; never 0.
  static QSharedPointer<BeginSessionMessage> createWithRandomSid();

  quint64 getSid() const { return sid_; }
  QByteArray serializeMessageData() const override;
  void unserializeMessageData(QByteArray data) override;

 private:
  quint64 sid_;
};

class DataChunkMessage : public LocalMessage {
  Q_OBJECT
 public:
  DataChunkMessage();
  DataChunkMessage(qint32 data_id, QByteArray type_name);

  qint32 getDataId() const { return data_id_; }
  const QByteArray& getTypeName() const { return type_name_; }
  // The value bytes of a received chunk; valid while the message lives.
  QByteArray getValueData() const;
  // Size of the chunk header: 24 + L with the size field, 16 + L without.
  int getHeadersSize(bool with_size_field) const;

  QByteArray serializeAsParcel() override;
  bool includesSizeHeader() const override { return true; }
  void unserializeMessageData(QByteArray data) override;

  // The chunk header of a parcel whose value is `value_size` bytes long:
  // size field, type, data id and type name (getHeadersSize(true) bytes).
  static QByteArray chunkHeader(qint32 data_id, const QByteArray& type_name, qint64 value_size);

  // Typed value layer (data_chunk.h): builds a chunk holding one value, and
  // reads the value of a received chunk, throwing LocalMessageError.
  template <class T>
  static QSharedPointer<DataChunkMessage> create(const T& value, qint32 data_id);
  template <class T>
  static void getData(const DataChunkMessage& chunk, T& value);
  // The parcel that create() and toParcel() give, written in pieces of
  // `piece_size` bytes to `sink` while the value is encoded (data_chunk.h).
  template <class T>
  static bool streamParcel(const T& value, qint32 data_id, int piece_size,
                           const std::function<bool(const QByteArray& piece)>& sink);

  // Sending side: the chunk buffer whose first getHeadersSize(true) bytes are
  // reserved for the header.
  QByteArray& chunkBuffer() { return chunk_buffer_; }

 private:
  friend class LocalMessage;
  // Receiving side without copying: the value is the payload from `offset`.
  void unserializePayload(const QByteArray& payload, int offset);

  qint32 data_id_;
  QByteArray type_name_;
  QByteArray chunk_buffer_;
  QByteArray payload_;  // received payload, value bytes from value_offset_
  int value_offset_ = 0;
};

class ScriptMessage : public LocalMessage {
  Q_OBJECT
 public:
  explicit ScriptMessage(QString script = QString());
  const QString& getScript() const { return script_; }
  QByteArray serializeMessageData() const override;
  void unserializeMessageData(QByteArray data) override;

 private:
  QString script_;
};

class ProgressMessage : public LocalMessage {
  Q_OBJECT
 public:
  ProgressMessage(ProgressState::Type state = ProgressState::Stopped, double progress = 0.0,
                  bool text_displayed = true, QString text = QString());
  ProgressState::Type getState() const { return state_; }
  double getProgress() const { return progress_; }
  bool getTextDisplayed() const { return text_displayed_; }
  const QString& getText() const { return text_; }
  QByteArray serializeMessageData() const override;
  void unserializeMessageData(QByteArray data) override;

 private:
  ProgressState::Type state_;
  double progress_;
  bool text_displayed_;
  QString text_;
};

class OutputMessage : public LocalMessage {
  Q_OBJECT
 public:
  explicit OutputMessage(MessageLevel::Type level = MessageLevel::Info, QString text = QString());
  MessageLevel::Type getLevel() const { return level_; }
  const QString& getText() const { return text_; }
  QByteArray serializeMessageData() const override;
  void unserializeMessageData(QByteArray data) override;

 private:
  MessageLevel::Type level_;
  QString text_;
};

class EndSessionMessage : public LocalMessage {
  Q_OBJECT
 public:
  EndSessionMessage();
  QByteArray serializeMessageData() const override;
  void unserializeMessageData(QByteArray data) override;
};

Q_DECLARE_METATYPE(LocalMessagePtr)

// Registers LocalMessagePtr under its name for queued connections; idempotent.
void registerLocalMessageMetaTypes();
