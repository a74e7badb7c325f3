#pragma once
// Reading whole files that are regular files, without ever blocking on a
// FIFO, a device or a socket that someone put in a file's place.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The most a whole-file read takes: a byte array holds a little less than 2 GiB.
constexpr qint64 kRegularFileReadLimit = qint64(0x7fffffff) - 4096;

// Reads the file into `out` (unchanged on failure). Empty on success, else
// the reason: the file cannot be opened, is no regular file, is larger than
// `max_bytes`, or a read failed. `open_failed` (optional) tells the first of
// these from the others.
//
// With `threads` above 1, a large file is read in that many pieces at once: copying a file of
// a hundred megabytes out of the page cache and touching the pages of its buffer takes tens of
// milliseconds on one core. A file that shrinks meanwhile gives the bytes before the first
// piece that came short, as a serial read gives the bytes before the end it met.
QString readRegularFile(const QString& path, QByteArray& out,
                        qint64 max_bytes = kRegularFileReadLimit, bool* open_failed = nullptr,
                        int threads = 1);

// What stands at the path when it is no regular file: "a folder", "a FIFO (named pipe)",
// "a device", "a socket" (translated); empty for a regular file, a missing path or one that
// cannot be examined. Links are followed. Never opens the path, so never blocks.
QString nonRegularFileKind(const QString& path);

// Empties the file (made when missing). A FIFO, device or folder is refused
// without blocking, and so is a file with more than one hard link (emptying
// it would empty every other name too). Empty on success, else the reason.
QString truncateRegularFile(const QString& path);
