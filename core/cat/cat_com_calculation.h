#pragma once
// The COM calculation of one THRU/NEXT/FEXT system under one parameter table: channel
// preparation and building, the frequency-domain figures (ICN, ILD, ICR), the time-domain
// steps and the 34 report rows, then a row "Notes" with what the output said of the figures.

#include "core/cat/cat_com_result.h"
#include "core/cat/cat_com_settings.h"
#include "core/cat/cat_com_working_records.h"
#include "core/cat/cat_common.h"

namespace Core {

// Fills the result (created by the caller with its defaults). Every network is read as
// S-parameters at the table's R_0 (catSystemScatteringAt). Throws ERuntimeError for tables
// and networks the calculation cannot use; the result is then left as it was.
void catComCalculateResult(const CatPortNetworkSystem& system, const CatComSettings& settings,
                           CatComResult& result);
// Packages and terminations on the channel's S21: transfer_function and measured_s21.
CatComChannel catComBuildChannel(CatComChannel channel, CatComParameters parameters);

}  // namespace Core
