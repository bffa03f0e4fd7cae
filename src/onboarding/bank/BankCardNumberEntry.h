#pragma once
// The settlement card number as the bank screens take it: typed on a panel of the screen's own
// (the screens' panels differ: the onboarding one shows the card photo under a top bar, the
// correction and staff ones have a bar of "取消"/"确定" over the keyboard), while this piece does
// what the panels share. The panel fades in over the page in 0.3 s; the field groups the digits
// in fours and keeps the caret behind the typed digit; a moment after the last keystroke the
// card's BIN names the bank, whose logo and name the panel shows; "确定" is enabled for 9 to 30
// digits and takes the number into the row; cancelling gives back the number, the bank with its
// logo and name, and the branch as they were when the panel opened.
//
// The piece also holds the chosen region, bank and branch, with the rule that a branch belongs to
// the bank and the region it was chosen under: any other bank or region, or none, drops it. A new
// number always finds its bank afresh: until the bank list names it, the number has no bank (and
// so no branch), so a changed card never keeps the bank of the card it replaced. It also presents
// the branch search for the bank and region chosen.
#include "core/merchants/Bank.h"
#include "onboarding/bank/SupportedBankLists.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

// The settlement region, bank and branch a screen has chosen.
struct BankChoice {
    QString regionCode;   // the county the branch is sought in
    QString bankCode;
    QString branchCode;
    QString branchName;
    // The bank and region the branch was chosen under. A branch on file whose region is not on
    // file (the staff member's card) has no region: the first region chosen takes it.
    QString branchBankCode;
    QString branchRegionCode;

    bool hasBranch() const { return !branchCode.isEmpty() || !branchName.isEmpty(); }
    // Another bank than the branch's, or none, drops the branch.
    void setBank(const QString &code);
    // Another region than the branch's, or none, drops the branch.
    void setRegion(const QString &code);
    // The branch, chosen under the bank and region now chosen.
    void setBranch(const QString &code, const QString &name);
    // A branch on file with the bank and region it was stored with (region empty where none is
    // on file).
    void setStoredBranch(const QString &code, const QString &name, const QString &bank, const QString &region);
    void clearBranch();
};

class BankCardNumberEntry : public QObject {
    Q_OBJECT
public:
    // Whether the supported-bank list is fetched when it is not held yet (with the busy tip and
    // the reply road of the lists' holder), or looked up as it is held.
    enum class BankList { FetchWhenMissing, AsHeld };

    // The screen's views the entry works with; the screen builds and places them.
    struct Views {
        QList<kit::View *> panel;                   // faded in over the page: the panel, and its
                                                    // bar where that stands apart from it
        QList<kit::View *> page;                    // faded out while the panel shows
        kit::TextField *field = nullptr;            // the number field (its delegate passes edits here)
        kit::ImageView *logo = nullptr;             // the panel's bank logo
        kit::Label *bankName = nullptr;             // the panel's bank name (22-point)
        kit::View *bankNameBackground = nullptr;    // shown only with a bank, where the panel has one
        kit::Button *confirm = nullptr;             // the panel's "确定"
        kit::Label *numberLabel = nullptr;          // the row's number
        kit::Label *bankLabel = nullptr;            // the row's bank name
        kit::Button *selectBankButton = nullptr;    // the row's bank picker
    };

    BankCardNumberEntry(SupportedBankLists &banks, BankList use, QObject *parent = nullptr);

    // The panels' number field (22-point on white, number pad, placeholder "请输入银行卡号") and
    // bank name (22-point), for the screen to place.
    static kit::TextField *makeNumberField(const QRectF &frame, kit::View *parent, kit::TextFieldDelegate *delegate);
    static kit::Label *makeBankNameLabel(const QRectF &frame, kit::View *parent);
    // The panel's frame in the screen's view: the whole screen, at either height. The page under
    // the panel fades out while it shows and a desktop draws no number pad, so a panel that ended
    // where the pad begins left the pad's place to the screen's black ground.
    static QRectF panelFrame(const kit::View *root);

    void setViews(const Views &views);
    // The look-ups of the panel's present opening are dropped, those still waiting for the typing
    // to pause and those waiting for the bank list alike: "返回" or "取消", or the screen leaving.
    void dropPendingLookup();
    // Runs after the entry has changed or given back the bank or branch, and after the panel
    // closed: the screen refreshes what depends on them (branch row, field rules, next button).
    void setChoiceChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    BankChoice &choice() { return choice_; }
    const BankChoice &choice() const { return choice_; }
    bool isShowing() const { return showing_; }
    // Whether the bank is still to be found for the number just typed.
    bool isFindingBank() const { return appliedEdits_ != edits_; }
    // The field's number without blanks.
    QString digits() const;

    // The row's button: the panel opens with the row's number in the field.
    void open();
    // "确定": takes the field's number into the row once the bank shown is the number's. Nothing
    // happens (false) while the field holds no 9 to 30 digits.
    bool confirm();
    // Closes the panel, giving back what the panel's opening found.
    void cancel();
    // The number field's edit: applied grouped; false tells the field not to apply it itself.
    bool shouldChangeCharacters(kit::TextField *field, kit::Range range, const QString &replacement);

    // The bank row once the list is at hand: the chosen bank's name, or no bank when the list does
    // not offer it; the bank may be picked unless the card's BIN names a supported bank, which the
    // panel shows.
    void showBank();
    // A bank picked from the list.
    void chooseBank(const Bank::Ptr &bank);
    // The branch search, presented over screen for the bank and region chosen (nothing while the
    // screen presents another page); the branch picked is chosen under them, then chosen runs.
    // The staff member's own card is searched in the administrator's way (no branch typed by
    // hand) and needs a bank and a region first, which a tip asks for.
    enum class BranchFor { Merchant, StaffMember };
    void searchBranch(kit::ViewController *screen, BranchFor whose, std::function<void()> chosen = {});
    // The row's bank picker, presented over screen once the list is at hand (nothing while the
    // screen presents another page); the bank picked is chosen, then chosen runs.
    void pickBank(kit::ViewController *screen, std::function<void()> chosen = {});
    // The panel's bank line: logo and name centred together, the name alone when the package has
    // no logo for the bank; nothing for no bank.
    void showPanelBank(const Bank::Ptr &bank);
    // Centres the panel's bank line as it reads now (logo and name together, or the name alone).
    void placePanelBank(bool withLogo);
    void updateConfirmButton();

private:
    void withBanks(std::function<void()> block);
    Bank::Ptr bankWithCode(const QString &code) const;
    void fade(bool in);
    void applyEdit();
    void lookUpBank();
    void dropBankOfAnotherNumber();

    SupportedBankLists &banks_;
    BankList use_;
    Views views_;
    BankChoice choice_;
    std::function<void()> changed_;
    bool showing_ = false;
    // Edits typed and edits whose bank has been looked up.
    quint64 edits_ = 0;
    quint64 appliedEdits_ = 0;
    // Set once the panel's present opening was given up: its look-ups answering later change
    // nothing. Each opening has its own, so that the look-up of a number taken by "确定" still
    // names its bank after the panel opened again.
    std::shared_ptr<bool> openingDropped_ = std::make_shared<bool>(false);
    // Banks picked by hand from the list: a look-up typed before the latest pick answers nothing.
    quint64 bankPicks_ = 0;
    // What the panel's opening found, given back by cancel.
    struct Remembered {
        QString number;
        BankChoice choice;
        QImage logo;
        QString bankName;
    } remembered_;
};
