/*
 * Gathers typed digits into a pending number: each digit restarts the single-shot pause timer, and
 * the timer's timeout, the fifth digit or an explicit commit hands the number on through
 * numberEntered once leading zeros are trimmed.
 */
#include "channels/channel_number_entry.h"

ChannelNumberEntry::ChannelNumberEntry(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(1500);
    connect(&m_timer, &QTimer::timeout, this, &ChannelNumberEntry::commit);
}

void ChannelNumberEntry::setPause(int ms)
{
    if (ms == m_timer.interval() || ms < 0)
        return;
    m_timer.setInterval(ms);
    emit pauseChanged();
}

bool ChannelNumberEntry::addDigit(int digit)
{
    if (digit < 0 || digit > 9)
        return false;
    m_digits.append(QChar(u'0' + digit));
    emit digitsChanged();
    if (m_digits.size() >= kMaxDigits)
        commit();
    else
        m_timer.start();
    return true;
}

void ChannelNumberEntry::commit()
{
    m_timer.stop();
    if (m_digits.isEmpty())
        return;
    QString number = m_digits;
    m_digits.clear();
    emit digitsChanged();
    // "007" becomes "7", while "000" stops at "0" because the loop always leaves one character.
    while (number.size() > 1 && number.startsWith(u'0'))
        number.remove(0, 1);
    emit numberEntered(number);
}

void ChannelNumberEntry::cancel()
{
    m_timer.stop();
    if (m_digits.isEmpty())
        return;
    m_digits.clear();
    emit digitsChanged();
}
