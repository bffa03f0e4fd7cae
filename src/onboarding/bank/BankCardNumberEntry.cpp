/*
 * Runs the panel in which the bank card number is typed: it groups the digits, finds the card's
 * bank from the supported-bank list a moment after each edit, keeps the bank, region and branch
 * choice consistent, and commits or restores the number on confirm or cancel. edits_ counts edits
 * and appliedEdits_ records the last one applied, so a late delayed look-up or a confirm after
 * typing applies exactly the latest edit. Callbacks that wait for the bank list check a
 * per-opening flag, the digits they were started for and the count of hand picks, and drop any
 * answer for an older state. setViews must come before open, since the handlers use views_
 * directly.
 */
#include "onboarding/bank/BankCardNumberEntry.h"

#include "core/Validators.h"
#include "onboarding/bank/SearchBranchBankViewController.h"
#include "onboarding/bank/SupportedBankListViewController.h"
#include "ui/Tips.h"
#include "platform/Image.h"
#include "platform/RunLoop.h"
#include "platform/ui/Fonts.h"

#include <QFontMetricsF>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal PanelWidth = 320;
// Length of the fade between panel and page, in seconds.
constexpr double FadeSeconds = 0.3;
// Delay after a keystroke before the bank is looked up again.
constexpr double LookupDelaySeconds = 0.1;

QString blanksRemoved(QString text)
{
    // Removes every whitespace character: "6222 0200" gives "62220200".
    text.remove(QRegularExpression(u"\\s"_s));
    return text;
}

} // namespace

void BankChoice::setBank(const QString &code)
{
    // Compared with the bank the branch was chosen under, not the current bank: picking that same
    // bank again keeps the branch, while any other or an empty code drops it.
    if (code.isEmpty() || code != branchBankCode)
        clearBranch();
    bankCode = code;
}

// A branch with no region of its own takes the new region; otherwise an empty region, or one other
// than the branch's, drops the branch.
void BankChoice::setRegion(const QString &code)
{
    // A branch posted with a county it does not lie in is inconsistent settlement data.
    if (hasBranch() && branchRegionCode.isEmpty() && !code.isEmpty())
        branchRegionCode = code;
    else if (code.isEmpty() || code != branchRegionCode)
        clearBranch();
    regionCode = code;
}

void BankChoice::setBranch(const QString &code, const QString &name)
{
    branchCode = code;
    branchName = name;
    // The branch records the bank and region current when it is chosen; setBank and setRegion
    // later compare against these.
    branchBankCode = bankCode;
    branchRegionCode = regionCode;
}

// Restores a saved branch with its own bank and region rather than the current ones.
void BankChoice::setStoredBranch(const QString &code, const QString &name, const QString &bank, const QString &region)
{
    branchCode = code;
    branchName = name;
    branchBankCode = bank;
    branchRegionCode = region;
}

void BankChoice::clearBranch()
{
    branchCode.clear();
    branchName.clear();
    branchBankCode.clear();
    branchRegionCode.clear();
}

BankCardNumberEntry::BankCardNumberEntry(SupportedBankLists &banks, BankList use, QObject *parent)
    : QObject(parent), banks_(banks), use_(use)
{
}

kit::TextField *BankCardNumberEntry::makeNumberField(const QRectF &frame, kit::View *parent,
                                                     kit::TextFieldDelegate *delegate)
{
    auto *field = new kit::TextField(frame, parent);
    field->setBackgroundColor(Qt::white);
    field->setFont(kit::systemFont(22));
    field->setKeyboardType(kit::KeyboardType::NumberPad);
    field->setPlaceholder(u"请输入银行卡号"_s);
    field->setDelegate(delegate);
    return field;
}

kit::Label *BankCardNumberEntry::makeBankNameLabel(const QRectF &frame, kit::View *parent)
{
    auto *label = new kit::Label(frame, parent);
    label->setFont(kit::systemFont(22));
    return label;
}

QRectF BankCardNumberEntry::panelFrame(const kit::View *root)
{
    // The panel covers the root's whole bounds from its origin.
    return QRectF(0, 0, root->width(), root->height());
}

void BankCardNumberEntry::setViews(const Views &views) { views_ = views; }

QString BankCardNumberEntry::digits() const
{
    return blanksRemoved(views_.field ? views_.field->text() : QString());
}

void BankCardNumberEntry::withBanks(std::function<void()> block)
{
    // With FetchWhenMissing the block waits for the list; otherwise it runs at once against
    // whatever list is held.
    if (use_ == BankList::FetchWhenMissing) {
        banks_.setupBankArrayWithCompletionBlock(std::move(block));
        return;
    }
    block();
}

Bank::Ptr BankCardNumberEntry::bankWithCode(const QString &code) const
{
    // An empty code gives null without asking the list.
    return code.isEmpty() ? nullptr : banks_.bankWithCode(code);
}

void BankCardNumberEntry::fade(bool in)
{
    // Set before the animation, so the completion of an earlier fade-out sees a later reopening.
    showing_ = in;
    QList<QPointer<kit::View>> panel;
    for (kit::View *v : views_.panel) {
        // Panel views are unhidden and raised first so they show while fading in; a fade-out hides
        // them only once it ends.
        v->setHidden(false);
        v->raise();
        panel.append(v);
    }
    QList<QPointer<kit::View>> page;
    for (kit::View *v : views_.page)
        page.append(v);
    // The entry and the views are held weakly, since the animation can end after they are gone.
    QPointer<BankCardNumberEntry> self(this);
    kit::View::animate(
        FadeSeconds,
        [panel, page, in] {
            for (const QPointer<kit::View> &v : panel)
                if (v)
                    v->setAlpha(in ? 1 : 0);
            for (const QPointer<kit::View> &v : page)
                if (v)
                    v->setAlpha(in ? 0 : 1);
        },
        [self, panel, in](bool) {
            // A panel opened again while it faded out stays.
            if (!self || in || self->showing_)
                return;
            for (const QPointer<kit::View> &v : panel)
                if (v)
                    v->setHidden(true);
        });
}

void BankCardNumberEntry::dropPendingLookup()
{
    // Advancing edits_ makes every timer already running find its edit number stale, and marking
    // it applied keeps confirm from applying it; the flag silences look-ups of this opening.
    appliedEdits_ = ++edits_;
    *openingDropped_ = true;
}

void BankCardNumberEntry::open()
{
    // A fresh flag per opening, so a cancel of an earlier opening cannot silence this opening's
    // look-ups.
    openingDropped_ = std::make_shared<bool>(false);
    fade(true);
    views_.field->becomeFirstResponder();
    // Snapshot of number, choice, logo and bank name, used by cancel and by
    // dropBankOfAnotherNumber.
    remembered_ = {views_.numberLabel->text(), choice_, views_.logo->image(), views_.bankLabel->text()};
    views_.field->setText(remembered_.number);
    // With no number the panel shows no bank; otherwise the remembered bank comes back, the logo
    // placed only when one was set.
    if (views_.field->text().isEmpty()) {
        showPanelBank(nullptr);
    } else {
        views_.logo->setImage(remembered_.logo);
        views_.bankName->setText(remembered_.bankName);
        placePanelBank(!remembered_.logo.isNull());
    }
    updateConfirmButton();
}

bool BankCardNumberEntry::confirm()
{
    // The number taken is the one whose bank is shown.
    if (appliedEdits_ != edits_)
        applyEdit();
    // The button is enabled only for 9 to 30 digits; otherwise nothing is committed and false is
    // returned.
    if (!views_.confirm->isEnabled())
        return false;
    views_.field->resignFirstResponder();
    fade(false);
    // The number is committed in its grouped form, blanks included.
    views_.numberLabel->setText(views_.field->text());
    if (changed_)
        changed_();
    return true;
}

void BankCardNumberEntry::cancel()
{
    // Pending look-ups are dropped first, so none can rewrite the restored state.
    dropPendingLookup();
    views_.field->resignFirstResponder();
    views_.logo->setImage(remembered_.logo);
    choice_ = remembered_.choice;
    views_.numberLabel->setText(remembered_.number);
    views_.field->setText(remembered_.number);
    views_.bankLabel->setText(remembered_.bankName);
    updateConfirmButton();
    fade(false);
    // Redraws from the restored choice once the bank list is at hand.
    showBank();
}

bool BankCardNumberEntry::shouldChangeCharacters(kit::TextField *field, kit::Range range, const QString &replacement)
{
    if (field != views_.field)
        return true;
    QString text = field->text();
    // The range is clamped into the text: with 4 characters, location 10 becomes 4 and the length
    // 0, so the replacement is appended.
    const int location = qBound(0, range.location, int(text.size()));
    text.replace(location, qBound(0, range.length, int(text.size()) - location), replacement);
    field->setText(formatBankCardNumberWithSpaces(text));
    int caret = location + int(replacement.size());
    // Typing just before a group's end steps over the blank the grouping put there.
    if (location != 0 && (location + 1) % 5 == 0 && !replacement.isEmpty())
        caret = location + 2;
    // Capped at the new length, since a deletion or the regrouping can shorten the text.
    field->setCaretPosition(qMin(caret, int(field->text().size())));
    // A moment after the last edit the bank is found again for the number.
    const quint64 edit = ++edits_;
    QPointer<BankCardNumberEntry> self(this);
    kit::after(LookupDelaySeconds, [self, edit] {
        if (self && self->edits_ == edit)
            self->applyEdit();
    }, this);
    // False because the field was already set here; the keystroke is not applied a second time.
    return false;
}

void BankCardNumberEntry::applyEdit()
{
    // Marks the latest edit applied, so confirm does not apply it again.
    appliedEdits_ = edits_;
    updateConfirmButton();
    dropBankOfAnotherNumber();
    lookUpBank();
}

void BankCardNumberEntry::dropBankOfAnotherNumber()
{
    // The number the panel opened with keeps what it had; any other number has no bank until
    // the look-up names one, which it cannot do while the bank list is not at hand.
    if (digits() == blanksRemoved(remembered_.number)) {
        // Back at the opening number with no bank now but one remembered: the whole remembered
        // choice, branch included, comes back.
        if (choice_.bankCode.isEmpty() && !remembered_.choice.bankCode.isEmpty()) {
            choice_ = remembered_.choice;
            views_.bankLabel->setText(remembered_.bankName);
            views_.logo->setImage(remembered_.logo);
            views_.bankName->setText(remembered_.bankName);
            placePanelBank(!remembered_.logo.isNull());
            if (changed_)
                changed_();
        }
        return;
    }
    // No bank and no branch: nothing to drop and no change reported.
    if (choice_.bankCode.isEmpty() && !choice_.hasBranch())
        return;
    // An empty code also clears the branch.
    choice_.setBank(QString());
    views_.bankLabel->setText(QString());
    views_.selectBankButton->setEnabled(true);
    showPanelBank(nullptr);
    if (changed_)
        changed_();
}

void BankCardNumberEntry::lookUpBank()
{
    QPointer<BankCardNumberEntry> self(this);
    // The bank list may come long after the typing: the answer is for this number of this opening
    // only. After "返回" the field holds the number the panel opened with again, whose bank may
    // have been picked by hand; after another edit that edit's own look-up answers. A bank picked
    // by hand since the typing is the staff member's later word and stays.
    withBanks([self, number = digits(), dropped = openingDropped_, picks = bankPicks_] {
        if (!self || *dropped || self->digits() != number || self->bankPicks_ != picks)
            return;
        // No supported bank for the digits leaves the bank empty, which also clears the branch.
        const Bank::Ptr bank = self->banks_.getBankWithInSupportedBanksByCardNumber(self->digits());
        self->choice_.setBank(bank ? bank->bankCode() : QString());
        self->showBank();
    });
}

void BankCardNumberEntry::updateConfirmButton()
{
    // Digits only, blanks removed: nine digits such as "6222 0200 1" pass, eight do not.
    static const QRegularExpression accountNumber(u"^\\d{9,30}$"_s);
    views_.confirm->setEnabled(accountNumber.match(digits()).hasMatch());
}

void BankCardNumberEntry::showBank()
{
    QPointer<BankCardNumberEntry> self(this);
    withBanks([self] {
        if (!self)
            return;
        const Views &v = self->views_;
        // An empty code, or one the list does not hold, takes the else branch and is cleared.
        if (const Bank::Ptr bank = self->bankWithCode(self->choice_.bankCode)) {
            v.bankLabel->setText(bank->name());
            const Bank::Ptr cardBank = self->banks_.getBankWithInSupportedBanksByCardNumber(self->digits());
            // A card that names a supported bank decides the bank; otherwise it may be picked.
            v.selectBankButton->setEnabled(!cardBank);
            self->showPanelBank(cardBank);
        } else {
            v.selectBankButton->setEnabled(true);
            self->showPanelBank(nullptr);
            self->choice_.setBank(QString());
            v.bankLabel->setText(QString());
        }
        if (self->changed_)
            self->changed_();
    });
}

void BankCardNumberEntry::chooseBank(const Bank::Ptr &bank)
{
    if (!bank)
        return;
    // A look-up started before this pick finds the count changed and leaves the pick alone.
    ++bankPicks_;
    choice_.setBank(bank->bankCode());
    showBank();
}

void BankCardNumberEntry::searchBranch(kit::ViewController *screen, BranchFor whose, std::function<void()> chosen)
{
    const bool staffMember = whose == BranchFor::StaffMember;
    // Only the staff member's search needs a bank and a region first; the other kind opens without
    // them.
    if (staffMember && (choice_.bankCode.isEmpty() || choice_.regionCode.isEmpty())) {
        Tips::showTipsText(u"请先选择所属银行与所在省市"_s, 1.5);
        return;
    }
    // No screen, or one already presenting, opens nothing.
    if (!screen || screen->presentedViewController())
        return;
    auto *search = new SearchBranchBankViewController;
    search->setIsAdministrator(staffMember);
    search->setCurrentSelectedBankCityCode(choice_.regionCode);
    search->setCurrentSelectedBankCode(choice_.bankCode);
    QPointer<BankCardNumberEntry> self(this);
    search->setBranchBankDidFinishSearch([self, chosen = std::move(chosen)](const QString &unionNo, const QString &name) {
        if (!self)
            return;
        // The branch takes the bank and region current when it is chosen, not when the search
        // opened.
        self->choice_.setBranch(unionNo, name);
        if (chosen)
            chosen();
    });
    auto *nav = new kit::NavigationController(search);
    nav->setNavigationBarHidden(true);
    screen->presentViewController(nav, true);
}

void BankCardNumberEntry::pickBank(kit::ViewController *screen, std::function<void()> chosen)
{
    QPointer<BankCardNumberEntry> self(this);
    QPointer<kit::ViewController> over(screen);
    withBanks([self, over, chosen = std::move(chosen)] {
        // The list may arrive after the screen is gone or has begun presenting; then no picker
        // opens.
        if (!self || !over || over->presentedViewController())
            return;
        auto *picker = new SupportedBankListViewController;
        // With no list held the picker gets an empty one.
        picker->setSupportedBankArray(self->banks_.supportedBankArray().value_or(Bank::List()));
        picker->setBankDidSelectBlock([self, chosen](const Bank::Ptr &bank) {
            if (!self || !bank)
                return;
            self->chooseBank(bank);
            if (chosen)
                chosen();
        });
        over->presentViewController(picker, true);
    });
}

void BankCardNumberEntry::showPanelBank(const Bank::Ptr &bank)
{
    kit::ImageView *logoView = views_.logo;
    kit::Label *name = views_.bankName;
    if (!bank) {
        logoView->setImage(QImage());
        name->setText(QString());
        if (views_.bankNameBackground)
            views_.bankNameBackground->setHidden(true);
        return;
    }
    name->setText(bank->name());
    if (views_.bankNameBackground)
        views_.bankNameBackground->setHidden(false);
    // The logo is named after the bank code; when no image has that name, the logo is null and the
    // name is centred alone.
    const QImage logo = kit::Image::imageNamed(u"bankcard_%1"_s.arg(bank->bankCode()));
    logoView->setImage(logo);
    placePanelBank(!logo.isNull());
}

void BankCardNumberEntry::placePanelBank(bool withLogo)
{
    kit::ImageView *logoView = views_.logo;
    kit::Label *name = views_.bankName;
    // The name's width is measured in its own font, within the 320 panel width.
    qreal width = QFontMetricsF(kit::systemFont(22)).boundingRect(QRectF(0, 0, PanelWidth, 9999), 0, name->text()).width();
    QRectF nameFrame = name->frame();
    if (withLogo) {
        // 55 is added for the logo and gap, and the pair is centred: for a name 100 wide the
        // logo's left edge is at (320 - 155) / 2 = 82.5 and the name starts 45 further, at 127.5.
        width += 55;
        QRectF logoFrame = logoView->frame();
        logoFrame.moveLeft((PanelWidth - width) / 2);
        logoView->setFrame(logoFrame);
        nameFrame.moveLeft(logoFrame.x() + 45);
    } else {
        nameFrame.moveLeft((PanelWidth - width) / 2);
    }
    // The name reaches to the panel's right edge.
    nameFrame.setWidth(PanelWidth - nameFrame.x());
    name->setFrame(nameFrame);
}
