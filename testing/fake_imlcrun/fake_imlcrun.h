#pragma once
// The stand-in for IMLCRun that the tests and benchmarks start (built with them, never part of
// orim). Command line as IMLCRun's: <deck> -f <result.s4p>, in the deck's folder. It reads the
// deck, writes the result as an odd/even 4-port of an analytic coupled stripline and
// "<stem>.tab" beside it, and appends each call (working folder, arguments, process id) to
// kFakeImlcrunCallLog in its working folder.
//
// FAKE_IMLCRUN_MODE changes what it does:
//   crash   aborts before writing anything
//   exit3   writes the result, then exits with code 3
//   nofile  exits with code 0 and writes no result
//   bursts  prints three lines 600 ms apart, then writes the result
//   sleep   sleeps FAKE_IMLCRUN_SLEEP_S seconds (30 unless told), then writes the result
//   spawn   starts two processes that sleep a minute, one in its process group and one that
//           leaves it and loses its parent, writes their ids to kSpawnedLog, then goes on as
//           sleep does

namespace fake_imlcrun {

inline const char* const kCallLog = "fake_imlcrun_calls.log";
// The ids of the processes the spawn mode started, one a line, in its working folder.
inline const char* const kSpawnedLog = "fake_imlcrun_spawned.log";
// The W-element table the fake leaves beside every result.
inline const char* const kTabText = "* fake IMLCRun W-element table\nW1 N=2\n";
inline const char* const kBurstLine = "fake IMLCRun burst";

}  // namespace fake_imlcrun
