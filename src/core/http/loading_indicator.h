#pragma once

// The application-wide loading overlay as the HTTP layer sees it. Showing it while shown, or
// hiding it while hidden, changes nothing.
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
