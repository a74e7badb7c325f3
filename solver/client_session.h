#pragma once
// The solver's side of the workbench channel (IDE-client mode).
//
// Each Script message becomes a job that runs on a later turn of the event
// loop with the data chunks received before it in its session. Jobs run one
// at a time in the order their scripts arrived, each ends with its own
// EndSession. Which session a message belongs to follows from the order of
// the messages alone, never from when a run happens to end: the session
// being received lasts from its BeginSession to the next one (or to an
// EndSession from the workbench), whatever jobs run and end meanwhile, and
// its chunks stay with it. A lost connection ends the event loop with 0; an
// exception of no standard kind escaping a script run ends it with 1.

#include "common/comm/local_message.h"
#include "common/plugins/plugin_loader.h"
#include "solver/public/solver_interface.h"

#include <QObject>
#include <QQueue>
#include <QSharedPointer>
#include <QString>

#include <memory>

class DataChunkMessage;
class LocalClientController;
class LocalMessageComm;

class ClientSession : public QObject {
  Q_OBJECT
 public:
  explicit ClientSession(QObject* parent = nullptr);
  ~ClientSession() override;

  // The channel (the same object for the whole process, connected only once
  // start() has reached the workbench).
  QSharedPointer<LocalMessageComm> comm() const { return comm_; }
  bool connected() const;

  // The chunk under the id: of the running job while one runs, else of the
  // session being received; null (and an error line) when there is none.
  QSharedPointer<DataChunkMessage> receivedData(int data_id) const;

  // Connects to the workbench's server; jobs run with the given plugins'
  // script objects, and with the debugger when `debug` is set.
  void start(const QString& server_name, const PluginList& plugins, bool debug);

 public slots:
  void onLocalMessageReceived(LocalMessagePtr message);
  // Runs the oldest queued job script and ends its session.
  void executeClientScript();

 private:
  struct ClientJob {
    QString script;
    ReceivedDataTable data;
    qulonglong sid = 0;
  };

  void onDisconnected();
  void runNextJob();
  // The body of one job; the caller sends EndSession whatever happens here.
  // False when an exception of no standard kind escaped the script run.
  bool runClientJob(const ClientJob& job);

  PluginList plugins_;
  bool debug_ = false;
  std::unique_ptr<LocalClientController> controller_;
  QSharedPointer<LocalMessageComm> comm_;
  // The session the workbench's messages belong to (0: none), and its
  // chunks. Apart from the channel's own session, which a job enters for its
  // run and leaves with its EndSession.
  qulonglong receiving_sid_ = 0;
  ReceivedDataTable received_data_;
  QQueue<ClientJob> jobs_;
  // The chunks of the job whose script runs; null between runs.
  const ReceivedDataTable* running_data_ = nullptr;
};
