#pragma once
// Argument checks of script functions, in the words a script writer reads.
//
// A script can pass anything: null, a number, a wrapper emptied by clear(),
// an empty list. Such a call is refused with an ERuntimeError that names the
// function, the argument and what it needs, for example
//   "extractSmartFixture expects a network as its first argument."
// Inside a guarded call the function's own wrap message comes first. Hard
// assertions stay for what only the program itself can break.

#include "core/port_network/port_network.h"

#include <QList>
#include <QString>
#include <QVector>

#include <type_traits>

class ScriptPortNetwork;

namespace ScriptArguments {

// "first", "second", ... ("argument 11" and beyond as a number).
QString ordinalWord(int position);

// Throws "<function> expects <expected> as its <ordinal> argument." (position counts from 1).
[[noreturn]] void refuse(const char* function, int position, const QString& expected);

// Throws "<function> expects <expected> as its <ordinal> argument; <detail>".
[[noreturn]] void refuse(const char* function, int position, const QString& expected,
                         const QString& detail);

// The wrapper's network. Refuses null, an object of another kind and an emptied wrapper.
PortNetworkPtr requireNetwork(const ScriptPortNetwork* wrapper, const char* function, int position);

// As requireNetwork, and also refuses a network without parameter data (a new PortNetwork
// never loaded): an analysis has nothing to work on. Unless one_point_will_do, a single point
// is refused too: most analyses need a sweep.
PortNetworkPtr requireNetworkWithData(const ScriptPortNetwork* wrapper, const char* function,
                                      int position, bool one_point_will_do = false);

// Every entry's network, in order. Refuses an empty list and names the first entry that is no
// network (or, with data required, holds no parameter data at all).
QVector<PortNetworkPtr> requireNetworkList(const QList<ScriptPortNetwork*>& list,
                                           const char* function, int position,
                                           bool require_data = true);

// The record a script object wraps (settings, results). `expected` names the object as the
// script creates it, e.g. "a GatingSettings object". Refuses null, an object of another kind
// and an emptied wrapper. The copy keeps the record for the call, even when the script clears
// its wrapper meanwhile.
template <class Wrapper>
auto requireRecord(const Wrapper* wrapper, const char* function, int position,
                   const QString& expected) -> std::decay_t<decltype(wrapper->getData())> {
  if (wrapper == nullptr || !wrapper->getData())
    refuse(function, position, expected);
  return wrapper->getData();
}

// Refuses a network of the script object itself that has no parameter data (a new PortNetwork
// never loaded): "<function> has nothing to work on: the network holds no parameter data."
// Unless one_point_will_do, a single point is refused too.
void requireOwnData(const PortNetworkPtr& network, const char* function,
                    bool one_point_will_do = false);

// Refuses an index outside 0 … count − 1, e.g. a port number; `what` names it ("a row index").
void requireIndex(int value, int count, const char* function, int position, const QString& what);

// Refuses an empty text, e.g. a file or folder name.
void requireText(const QString& text, const char* function, int position, const QString& expected);

// Refuses a pixel count or resolution that is not above zero.
void requirePositive(int value, const char* function, int position, const QString& expected);

}  // namespace ScriptArguments
