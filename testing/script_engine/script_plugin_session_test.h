#pragma once
// A script plugin test inside an open session of a solver stand-in: the scripts' getData...
// functions read the chunks put into `solver_.received`, and what their sendData... functions
// send is recorded. Only a header: a test that uses it links orim_comm itself.

#include "common/comm/data_chunk.h"
#include "common/comm/local_message_comm.h"
#include "solver/public/solver_interface.h"
#include "testing/recording_controller.h"
#include "testing/script_engine/fake_solver.h"
#include "testing/script_engine/script_plugin_test.h"

#include <QByteArray>

namespace orim_test {

template <class Plugin>
class ScriptPluginSessionTest : public ScriptPluginTest<Plugin> {
 protected:
  // The engine goes before the solver stand-in its scripts talk to.
  ~ScriptPluginSessionTest() override { this->engine_.reset(); }

  void SetUp() override {
    ScriptPluginTest<Plugin>::SetUp();
    if (this->HasFatalFailure())
      return;
    solver_.comm->setSocketController(&controller_);
    emit controller_.connected();
    BeginSessionMessage begin(5);
    const QByteArray parcel = begin.toParcel();
    controller_.deliver(begin.includesSizeHeader() ? parcel.mid(8) : parcel);
    solverApplicationInstance = &solver_;
  }
  void TearDown() override {
    solverApplicationInstance = nullptr;
    solver_.comm->setSocketController(nullptr);
  }

  // The value bytes of the last chunk sent under the id (empty when none was).
  QByteArray sent(int id) const {
    QByteArray found;
    for (const QByteArray& payload : controller_.sent) {
      const LocalMessagePtr message = LocalMessage::createFromData(payload);
      if (message && message->getType() == LocalMessage::DataChunk &&
          message.template staticCast<DataChunkMessage>()->getDataId() == id)
        found = QByteArray(message.template staticCast<DataChunkMessage>()->getValueData());
    }
    return found;
  }

  FakeSolver solver_;
  RecordingController controller_;
};

}  // namespace orim_test
