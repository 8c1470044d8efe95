#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

class QNetworkReply;

// The picture of a record, clipped to corners rounded by a fifth of its width: the picture
// this program wrote for upload when set, else the picture at the back end's address (loaded once
// per run and shared, a spinner while it loads, an error mark when it fails), else the placeholder.
// Addresses load over http or https only, through the object graph's QNetworkAccessManager.
class RecordImage : public QWidget {
    Q_OBJECT
public:
    RecordImage(const std::optional<QString>& imageUpload, const std::optional<QString>& imageUrl,
        QSize size, QWidget* parent = nullptr);
    ~RecordImage() override;

    enum class State { Loading, Shown, Failed };
    State state() const { return m_state; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load(const QString& url);

    QImage m_image;
    State m_state = State::Shown;
    QPointer<QNetworkReply> m_reply;
};
