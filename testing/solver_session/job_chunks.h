#pragma once
// Hands a job a data chunk as if the solver had sent it, for job tests that check how a job
// takes unexpected ids, undecodable results or an early status. Only a header; a test that
// includes it links orim_comm and orim_ide_public (as every job test does).

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message.h"
#include "ide/public/solver_job.h"

#include <QMetaObject>

#include <gtest/gtest.h>

namespace orim_test {

// `value` under data id `id`, through the job's own message dispatch.
template <class T>
void feedChunk(SolverJob& job, const T& value, int id) {
  const LocalMessagePtr received =
      LocalMessage::createFromData(DataChunkMessage::create(value, id)->toParcel().mid(8));
  ASSERT_TRUE(received);
  QMetaObject::invokeMethod(&job, "dispatchMessage", Qt::DirectConnection,
                            Q_ARG(LocalMessagePtr, received));
}

}  // namespace orim_test
