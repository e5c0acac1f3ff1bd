/*
 * Implements the store command with three verbs. dump scans a store file frame by frame without
 * opening it as a store, keeps the place of each key's latest value and prints all of them as one
 * JSON object. get and set go through StorageRepository, which first loads the protecting key when
 * the key is a protected one. get reads from a read-only open of the named store, while set writes
 * through KeyValueStores and waits for the write to be flushed before returning.
 */
#include "store_command.h"

#include "cli_command.h"
#include "repositories/storage/key_value_stores.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_file_scan.h"
#include "repositories/storage/store_frame.h"

#include <QCoroFuture>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTextStream>

#include <cstdio>
#include <map>

namespace {

constexpr const char *kUsageLine =
    "mirelo-cli store dump FILE | store get DIR NAME KEY | store set DIR NAME KEY VALUE  (VALUE - reads standard input)";

// Writes `text` as the inside of a JSON string, escaped as QJsonDocument escapes it.
void writeJsonText(QFile &out, QStringView text)
{
    QString escaped;
    escaped.reserve(text.size() + 16);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': escaped += QLatin1String("\\\""); break;
        case '\\': escaped += QLatin1String("\\\\"); break;
        case '\b': escaped += QLatin1String("\\b"); break;
        case '\f': escaped += QLatin1String("\\f"); break;
        case '\n': escaped += QLatin1String("\\n"); break;
        case '\r': escaped += QLatin1String("\\r"); break;
        case '\t': escaped += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    out.write(escaped.toUtf8());
}

// Reads the file without changing it, even when its tail is damaged. The file is read twice in pieces, never
// whole: first to learn where each key's last value lies, then to copy those values out.
int dump(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return cli::fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    struct Place {
        qint64 offset;
        qint64 size;
    };
    std::map<QString, Place> values; // in QJsonObject's key order
    const store_frame::ScanReport report =
        store_frame::scanFile(file, [&](const store_frame::Frame &frame, qint64 valueOffset) {
            // Frames the scan did not understand are passed over. A frame with a value replaces
            // any earlier place for its key, and a frame without one removes the key, so after
            // set, set, remove the key is absent from the output.
            if (!frame.understood)
                return;
            const QString key = QString::fromUtf8(frame.key);
            if (frame.value)
                values.insert_or_assign(key, Place{valueOffset, frame.value->size()});
            else
                values.erase(key);
        });
    // An empty file has no frames but is not refused; it prints "{\n}\n".
    if (report.frames == 0 && file.size() > 0)
        return cli::fail(QStringLiteral("%1 is not a store file").arg(path));
    if (report.damagedBytes > 0)
        std::fprintf(stderr, "mirelo-cli: %lld damaged bytes were skipped; the values in them are missing\n",
                     static_cast<long long>(report.damagedBytes));
    if (report.tornBytes > 0)
        std::fprintf(stderr, "mirelo-cli: %lld bytes of a write cut short at the end of the file were ignored\n",
                     static_cast<long long>(report.tornBytes));

    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return cli::fail(QStringLiteral("cannot write to standard output"));
    out.write("{");
    bool first = true;
    for (const auto &[key, place] : values) {
        out.write(first ? "\n    \"" : ",\n    \"");
        first = false;
        writeJsonText(out, key);
        out.write("\": \"");
        // One decoder per value keeps its state across the 1 MiB pieces, so a UTF-8 sequence split
        // between two pieces still decodes as one character.
        QStringDecoder decoder(QStringDecoder::Utf8);
        file.seek(place.offset);
        for (qint64 left = place.size; left > 0;) {
            const QByteArray piece = file.read(std::min<qint64>(left, 1 << 20));
            // An empty piece before the value's size is reached means the read failed, and dump
            // returns kFailed.
            if (piece.isEmpty())
                return cli::fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
            left -= piece.size();
            writeJsonText(out, QString(decoder.decode(piece)));
        }
        // The empty decode flushes whatever the decoder still holds at the end of the value.
        writeJsonText(out, QString(decoder.decode(QByteArrayView())));
        out.write("\"");
    }
    out.write("\n}\n");
    out.flush();
    return cli::kOk;
}

int getOrSet(const QStringList &args)
{
    // runStoreCommand calls this only with four arguments for get and five for set, so args.at(4)
    // is read only for set.
    const bool isSet = args.at(0) == QLatin1String("set");
    const QString &directory = args.at(1), &name = args.at(2), &key = args.at(3);
    QString value;
    if (isSet) {
        value = args.at(4);
        if (value == QLatin1String("-")) // keeps secrets out of the process arguments
        {
            // A single trailing newline from standard input is dropped, as in the portal command.
            value = QTextStream(stdin).readAll();
            if (value.endsWith(QLatin1Char('\n')))
                value.chop(1);
        }
    }

    KeyValueStores stores;
    stores.init(directory);
    StorageRepository storage(stores, std::make_unique<ValueProtector>());
    return QCoro::waitFor([&]() -> QCoro::Task<int> {
        // The key is loaded only for protected keys, for get and set alike. A failed load stops
        // the command before any store is opened.
        if (StorageRepository::isProtectedKey(key) && !co_await storage.protector().loadKey())
            co_return cli::fail(QStringLiteral("cannot obtain the key that protects stored secrets"));
        if (!isSet) {
            // A look must not change the file, damaged or not, nor wait for the program that has it open.
            KeyValueStore::OpenResult opened = KeyValueStore::openReadOnly(directory, name);
            if (!opened.store)
                co_return cli::fail(opened.error);
            if (opened.store->recovery().damagedBytes > 0)
                std::fprintf(stderr, "mirelo-cli: the store is damaged; %lld bytes were skipped\n",
                             static_cast<long long>(opened.store->recovery().damagedBytes));
            // The value is printed even when the store reported damaged bytes, after the warning.
            cli::print(storage.readValue(*opened.store, key));
            co_return cli::kOk;
        }
        QString error;
        // set opens the store through KeyValueStores rather than read-only, so the write goes into
        // the store named by directory and name.
        auto store = stores.openNow(name, &error);
        if (!store)
            co_return cli::fail(error);
        if (!storage.writeValue(*store, key, value))
            co_return cli::fail(QStringLiteral("not stored: %1").arg(storage.lastError()));
        // Waiting for flushed() keeps the task, and with it the process, from ending before the
        // store reports the write as flushed.
        co_await store->flushed();
        co_return cli::kOk;
    }());
}

} // namespace

int runStoreCommand(const QStringList &args)
{
    // value(0) gives an empty string when there are no arguments, so an empty list reaches the
    // usage line instead of indexing out of range.
    const QString verb = args.value(0);
    if (verb == QLatin1String("dump") && args.size() == 2)
        return dump(args.at(1));
    if ((verb == QLatin1String("get") && args.size() == 4) || (verb == QLatin1String("set") && args.size() == 5))
        return getOrSet(args);
    return cli::usage(kUsageLine);
}
