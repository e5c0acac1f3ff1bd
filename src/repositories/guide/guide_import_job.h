#pragma once

#include "guide_channel_matcher.h"
#include "guide_fetcher.h"
#include "guide_programme.h"
#include "xmltv_import.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Everything one import needs, handed over whole: the import reads no settings and no globals.
struct GuideImportRequest {
    QString databasePath; // empty: nothing is saved (a check of a guide file)
    QStringList sources;  // files or http(s) addresses, read in order into one guide
    QList<GuideChannel> channels;
    double shiftHours = 0; // the playlist's guide shift, already in `channels`: saved with the guide
    GuideWindow window;
    GuideFetchLimits limits;
    bool ignoreValidators = false; // fetch even when the sources say nothing changed
    // Files on this machine may be read (the command line); a playlist names web addresses only, since its
    // author is not trusted with the user's files.
    bool allowLocalFiles = false;
    // The new guide is left finished beside the saved one for the caller to put in place
    // (GuideDatabase::putInPlace), on the thread that reads the guide.
    bool leaveForCaller = false;
    // Also receives every kept programme (the command line's listing).
    std::function<bool(const GuideProgramme &)> observer;
};

struct GuideImportOutcome {
    enum class Status { Imported, Unchanged, Failed };
    Status status = Status::Failed;
    QString error;           // for the user, once
    int channelsMatched = 0; // playlist channels fed by some source
    qint64 programmesKept = 0;
    qint64 programmesSkipped = 0; // of guide channels the playlist lacks, dropped unread
    qint64 inputBytes = 0;
    qint64 xmlBytes = 0;
    bool replacementReady = false; // waits beside the saved guide (leaveForCaller)
};

// Fetches the sources and streams them through the XMLTV import into a new guide database beside the
// playlist's: the saved guide is replaced only when every source was read whole. Blocking and self-contained
// (its own network access and database connection): meant for a worker thread.
GuideImportOutcome runGuideImport(const GuideImportRequest &request);
