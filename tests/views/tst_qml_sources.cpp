// Rules every screen file keeps, read from the QML sources themselves: provider text never renders as rich
// text, and every file binds its inline components to the file.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace {

// Our own fixed rich text (file under src/views, objectName of the item): anything a provider names in it
// is escaped before it is put in.
const QList<QPair<QString, QString>> kFixedRichText = {
    {QStringLiteral("channels/ProgramItem.qml"), QStringLiteral("programLine")},
};

struct QmlFile {
    QString path;     // relative to src/views
    QString source;   // as written
    QString code;     // comments and the inside of string literals blanked, same length as source
};

// Blanks comments and the contents of string literals so that braces and words in them count for nothing.
QString codeOnly(const QString &source)
{
    QString code = source;
    qsizetype i = 0;
    const qsizetype n = code.size();
    while (i < n) {
        const QChar c = code[i];
        if (c == u'/' && i + 1 < n && code[i + 1] == u'/') {
            while (i < n && code[i] != u'\n')
                code[i++] = u' ';
        } else if (c == u'/' && i + 1 < n && code[i + 1] == u'*') {
            while (i < n && !(code[i] == u'*' && i + 1 < n && code[i + 1] == u'/')) {
                if (code[i] != u'\n')
                    code[i] = u' ';
                ++i;
            }
            if (i < n) {
                code[i] = code[i + 1] = u' ';
                i += 2;
            }
        } else if (c == u'"' || c == u'\'' || c == u'`') {
            ++i;
            while (i < n && code[i] != c) {
                if (code[i] == u'\\' && i + 1 < n)
                    code[i++] = u' ';
                if (code[i] != u'\n')
                    code[i] = u' ';
                ++i;
            }
            ++i;
        } else {
            ++i;
        }
    }
    return code;
}

QList<QmlFile> viewFiles()
{
    QList<QmlFile> files;
    const QString root = QStringLiteral(MIRELO_VIEWS_DIR);
    QDirIterator it(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        const QString source = QString::fromUtf8(file.readAll());
        files.append({QDir(root).relativeFilePath(path), source, codeOnly(source)});
    }
    std::sort(files.begin(), files.end(), [](const QmlFile &a, const QmlFile &b) { return a.path < b.path; });
    return files;
}

int lineAt(const QString &text, qsizetype position)
{
    return int(text.left(position).count(u'\n')) + 1;
}

// The text of the object body that opens at `open` (a '{'), with its nested objects and blocks blanked:
// what is left are the object's own properties.
QString ownBody(const QString &code, qsizetype open)
{
    QString own;
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'{') {
            ++depth;
            own += u' ';
            continue;
        }
        if (c == u'}') {
            if (--depth == 0)
                break;
            own += u' ';
            continue;
        }
        own += depth == 1 ? c : (c == u'\n' ? c : u' ');
    }
    return own;
}

// The value of `name: ...` among an object's own properties (up to the end of the line or a ';'), or empty.
QString ownProperty(const QString &ownCode, const QString &ownSource, const QString &name)
{
    const QRegularExpression assignment(QStringLiteral("(?:^|[\\s;])%1\\s*:").arg(name));
    const QRegularExpressionMatch match = assignment.match(ownCode);
    if (!match.hasMatch())
        return {};
    const qsizetype start = match.capturedEnd();
    qsizetype end = start;
    while (end < ownCode.size() && ownCode[end] != u'\n' && ownCode[end] != u';')
        ++end;
    return ownSource.mid(start, end - start).trimmed();
}

} // namespace

class TestQmlSources : public QObject {
    Q_OBJECT

private slots:
    void filesAreFound()
    {
        QVERIFY(viewFiles().size() > 20);
    }

    // A Text, Label, TextEdit or TextArea left at AutoText renders any markup it is given: a provider name
    // holding <img src=...> fetches that address. Each declares its format; only our own fixed rich text
    // is something other than plain.
    void everyTextDeclaresItsFormat()
    {
        const QRegularExpression textItem(QStringLiteral("(?<![\\w.])(Text|Label|TextEdit|TextArea)\\s*\\{"));
        QStringList faults;
        int checked = 0;
        for (const QmlFile &file : viewFiles()) {
            for (auto it = textItem.globalMatch(file.code); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                const qsizetype open = match.capturedEnd() - 1;
                const QString ownCode = ownBody(file.code, open);
                // The source at the same places, for the values of string properties.
                const QString ownSource = file.source.mid(open, ownCode.size());
                const QString where = file.path + u':' + QString::number(lineAt(file.source, match.capturedStart()));
                ++checked;
                const QString format = ownProperty(ownCode, ownSource, QStringLiteral("textFormat"));
                if (format.isEmpty()) {
                    faults << where + QStringLiteral(": no textFormat");
                    continue;
                }
                if (format == QLatin1String("Text.PlainText"))
                    continue;
                QString name = ownProperty(ownCode, ownSource, QStringLiteral("objectName"));
                name.remove(u'"');
                if (!kFixedRichText.contains({file.path, name}))
                    faults << where + QStringLiteral(": %1 outside the list of our fixed rich text").arg(format);
            }
        }
        QVERIFY(checked > 50);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void fixedRichTextListNamesRealItems()
    {
        const QList<QmlFile> files = viewFiles();
        for (const auto &[path, name] : kFixedRichText) {
            const auto file = std::find_if(files.begin(), files.end(), [&](const QmlFile &f) { return f.path == path; });
            QVERIFY2(file != files.end(), qPrintable(path));
            QVERIFY2(file->source.contains(QStringLiteral("objectName: \"%1\"").arg(name)), qPrintable(name));
        }
    }

    // Inline components resolve ids only in the file that declares them.
    void everyFileIsBound()
    {
        QStringList unbound;
        for (const QmlFile &file : viewFiles()) {
            if (!file.code.contains(QRegularExpression(QStringLiteral("(?m)^pragma ComponentBehavior: Bound$"))))
                unbound << file.path;
        }
        QVERIFY2(unbound.isEmpty(), qPrintable(unbound.join(u'\n')));
    }

    // An untyped required property says on the line above why no type fits.
    void untypedRequiredPropertiesSayWhy()
    {
        QStringList faults;
        for (const QmlFile &file : viewFiles()) {
            const QStringList lines = file.source.split(u'\n');
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (!lines[i].contains(QRegularExpression(QStringLiteral("^\\s*required property var "))))
                    continue;
                if (i == 0 || !lines[i - 1].trimmed().startsWith(QStringLiteral("//")))
                    faults << file.path + u':' + QString::number(i + 1);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestQmlSources)
#include "tst_qml_sources.moc"
