#pragma once

#include <QObject>
#include <QPointer>

// The application-wide loading overlay as the HTTP layer sees it. Every show is followed by
// exactly one hide once its request has answered.
class LoadingIndicator {
public:
    virtual ~LoadingIndicator() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
};

// For programs and tests without a window.
class NoLoadingIndicator final : public LoadingIndicator {
public:
    void show() override { }
    void hide() override { }
};

// What the object graph holds for the HTTP layer. The graph is built before any window exists
// and may outlive it, while the overlay belongs to the window: this forwards to the attached
// overlay for as long as that lives, and to nothing otherwise.
class LoadingIndicatorRelay final : public LoadingIndicator {
public:
    // Indicator is a QObject that is also a LoadingIndicator.
    template <class Indicator> void attach(Indicator* indicator)
    {
        m_owner = indicator;
        m_target = indicator;
    }

    void show() override
    {
        if (m_owner)
            m_target->show();
    }
    void hide() override
    {
        if (m_owner)
            m_target->hide();
    }

private:
    QPointer<QObject> m_owner;
    LoadingIndicator* m_target = nullptr;
};
