#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

#include <optional>

// The subtitle size control: the stored size (read once, when the control first shows it), one point per press
// within the bounds the player accepts, every press stored at once.
class SubtitleSizeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double size READ size NOTIFY sizeChanged)
    // The whole number followed by "px", e.g. "20px".
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY sizeChanged)
    Q_PROPERTY(bool canShrink READ canShrink NOTIFY sizeChanged)
    Q_PROPERTY(bool canGrow READ canGrow NOTIFY sizeChanged)

public:
    explicit SubtitleSizeController(QObject *parent = nullptr);

    double size() const;
    QString sizeText() const;
    bool canShrink() const;
    bool canGrow() const;

    // One point up when `grow`, else one down, stopping at the bounds; stores the new size.
    Q_INVOKABLE void setSubtile(bool grow);

signals:
    void sizeChanged();

private:
    mutable std::optional<double> m_size;
};
