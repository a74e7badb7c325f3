#pragma once
// The names of the seven IL/RL criterion types: the stored names the settings keep, the
// translated names the page shows, and the way back from a stored name to its id.

#include <QString>

QString catILRLCriterionNames(int id);
QString catILRLCriterionDisplayNames(int id);
// -1 for a name no criterion has (the empty one among them).
int catILRLCriterionIdsByName(const QString& name);
