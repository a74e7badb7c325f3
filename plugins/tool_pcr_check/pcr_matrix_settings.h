#pragma once
// How an input row of the PCR check tool was prepared for its last check: whether it went to
// the solver in mixed-mode form, with which port order, and which mixed-mode submatrix (-1:
// the whole matrix). A check makes a new record for every row it includes and never changes it
// afterwards, so the views show a result in the form in which it was computed.

#include <QMetaType>
#include <QSharedPointer>

struct PcrMatrixSettings {
  bool mixed_mode = false;
  int port_order = 0;
  int submatrix = -1;
};

using PcrMatrixSettingsPtr = QSharedPointer<PcrMatrixSettings>;

Q_DECLARE_METATYPE(PcrMatrixSettingsPtr)
