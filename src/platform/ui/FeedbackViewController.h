#pragma once
// The feedback service's conversation screen, as it stands on this system: the staff member types
// a message and it joins the conversation shown above the field. Nothing leaves the machine: the
// conversation is kept in the sandbox (Library/Feedback/conversation.json, written whole) and the
// screen says so. Each message is also handed to the feedback service's local record.
#include "platform/FeedbackConversation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <QDateTime>
#include <QList>
#include <QPointer>

namespace kit {

class FeedbackViewController : public ViewController {
    Q_OBJECT
public:
    using Entry = feedback::Entry;
    static const QString LocalOnlyNotice;

    explicit FeedbackViewController(QObject *parent = nullptr);

    // The conversation kept in the sandbox, oldest first (empty when none or unreadable).
    static QList<Entry> storedConversation();
    static QString conversationPath();

    // Adds the field's text (trimmed; nothing when empty) to the conversation and keeps it.
    void sendButtonClicked(Button *sender = nullptr);
    void backButtonClicked(Button *sender = nullptr);

    TextField *inputField() const { return input_; }
    Button *sendButton() const { return send_; }
    Label *noticeLabel() const { return notice_; }
    // The message bubbles shown, oldest first.
    QList<Label *> bubbles() const;

protected:
    void viewDidLoad() override;

private:
    void showConversation();
    static bool store(const QList<Entry> &entries);

    QList<Entry> entries_;
    QPointer<ScrollView> list_;
    QPointer<TextField> input_;
    QPointer<Button> send_;
    QPointer<Label> notice_;
    QList<QPointer<Label>> bubbles_;
};

} // namespace kit
