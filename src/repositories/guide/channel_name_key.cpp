#include "channel_name_key.h"

#include <QStringList>

QString channelNameKey(const QString &name)
{
    const QString decomposed = name.normalized(QString::NormalizationForm_KD);
    QStringList words;
    QString word;
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c.isLetterOrNumber()) {
            word += c.toCaseFolded();
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);
    static const QStringList qualityMarks{QStringLiteral("hd"), QStringLiteral("fhd"), QStringLiteral("uhd"),
                                          QStringLiteral("4k"), QStringLiteral("sd")};
    // "Channel HD" and "ChannelHD" both lose the mark; a name that is nothing but a mark keeps it.
    if (words.size() > 1 && qualityMarks.contains(words.last())) {
        words.removeLast();
    } else if (words.size() == 1) {
        // Joined to the name, only the unmistakable marks, longest first ("fhd" before "hd").
        static const QStringList joinedMarks{QStringLiteral("fhd"), QStringLiteral("uhd"),
                                             QStringLiteral("hd"), QStringLiteral("4k")};
        for (const QString &mark : joinedMarks) {
            if (words[0].size() > mark.size() + 1 && words[0].endsWith(mark)) {
                words[0].chop(mark.size());
                break;
            }
        }
    }
    return words.join(QString());
}
