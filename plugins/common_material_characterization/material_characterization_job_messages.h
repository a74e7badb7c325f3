#pragma once
// How the material tools' jobs read what their scripts send back. Each script ends with its
// own success flag in the end marker (data id -1), which also ends listening; every other data
// chunk carries a network or a record under an id the job routes.

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message.h"
#include "core/port_network/port_network.h"

#include <QSharedPointer>
#include <QStringList>

#include <functional>

// The data chunk of `msg` for the job to route by its id; null for other kinds of message and
// for the end marker, whose flag is stored in `status` before `stop_listening` runs. A marker
// that does not decode throws: nothing is stored and the job base ends the job with failure.
// With `warnings`, the text of every warning the run emits (its output at warning level) is
// kept there in order, for the page to show beside the values they concern.
QSharedPointer<DataChunkMessage> materialResultChunk(const LocalMessagePtr& msg, bool& status,
                                                     const std::function<void()>& stop_listening,
                                                     QStringList* warnings = nullptr);

// The network `chunk` carries. A chunk that does not decode throws: nothing is stored for it
// and the job base ends the job with failure.
PortNetworkPtr materialResultNetwork(const DataChunkMessage& chunk);
