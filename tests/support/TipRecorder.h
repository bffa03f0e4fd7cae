#pragma once
// Records the busy tips and toasts that appear, with their texts, however briefly they stay up.
// Under a test time scale a 1.5 s tip lasts 15 ms, which a test polling the window may miss; the
// recorder sees every one as it is shown, so a test asks what was shown, not what is up now.
#include <QObject>
#include <QStringList>

namespace test {

class TipRecorder : public QObject {
public:
    TipRecorder();    // records from now on, while it lives
    ~TipRecorder() override;

    // The texts of the tips and toasts shown so far, oldest first.
    QStringList texts() const { return texts_; }
    // Waits until a tip or toast with this text has been shown (at any time since recording began).
    bool waitFor(const QString &text, int timeoutMs = 20000) const;
    void clear() { texts_.clear(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList texts_;
};

} // namespace test
