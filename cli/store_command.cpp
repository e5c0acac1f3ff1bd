#include "store_command.h"

#include "cli_command.h"
#include "repositories/storage/key_value_stores.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_frame.h"

#include <QCoroFuture>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr const char *kUsageLine =
    "mirelo-cli store dump FILE | store get DIR NAME KEY | store set DIR NAME KEY VALUE  (VALUE - reads standard input)";

// Reads the file without changing it, even when its tail is damaged.
int dump(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return cli::fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray content = file.readAll();
    QJsonObject values;
    qsizetype frames = 0;
    const qsizetype valid = store_frame::parse(content, [&](const store_frame::Frame &frame) {
        ++frames;
        if (!frame.understood)
            return;
        const QString key = QString::fromUtf8(frame.key);
        if (frame.value)
            values.insert(key, QString::fromUtf8(*frame.value));
        else
            values.remove(key);
    });
    if (frames == 0 && !content.isEmpty())
        return cli::fail(QStringLiteral("%1 is not a store file").arg(path));
    if (valid < content.size())
        std::fprintf(stderr, "mirelo-cli: %lld damaged bytes at the end of the file were ignored\n",
                     static_cast<long long>(content.size() - valid));
    cli::print(QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Indented)).trimmed());
    return cli::kOk;
}

int getOrSet(const QStringList &args)
{
    const bool isSet = args.at(0) == QLatin1String("set");
    const QString &directory = args.at(1), &name = args.at(2), &key = args.at(3);
    QString value;
    if (isSet) {
        value = args.at(4);
        if (value == QLatin1String("-")) // keeps secrets out of the process arguments
        {
            value = QTextStream(stdin).readAll();
            if (value.endsWith(QLatin1Char('\n')))
                value.chop(1);
        }
    }

    KeyValueStores stores;
    stores.init(directory);
    StorageRepository storage(stores, std::make_unique<ValueProtector>());
    return QCoro::waitFor([&]() -> QCoro::Task<int> {
        if (StorageRepository::isProtectedKey(key) && !co_await storage.protector().loadKey())
            co_return cli::fail(QStringLiteral("cannot obtain the key that protects stored secrets"));
        QString error;
        auto store = stores.openNow(name, &error);
        if (!store)
            co_return cli::fail(error);
        if (isSet) {
            storage.writeValue(*store, key, value);
            co_await store->flushed();
        } else {
            cli::print(storage.readValue(*store, key));
        }
        co_return cli::kOk;
    }());
}

} // namespace

int runStoreCommand(const QStringList &args)
{
    const QString verb = args.value(0);
    if (verb == QLatin1String("dump") && args.size() == 2)
        return dump(args.at(1));
    if ((verb == QLatin1String("get") && args.size() == 4) || (verb == QLatin1String("set") && args.size() == 5))
        return getOrSet(args);
    return cli::usage(kUsageLine);
}
