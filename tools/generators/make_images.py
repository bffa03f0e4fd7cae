#!/usr/bin/env python3
"""Draws the shared widget images of the app package as small SVG files.

Run from anywhere: python3 tools/generators/make_images.py
Writes resources/images/<name>.svg. Sizes are in points; colours are the app's palette.
"""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "images")

BAR = "rgb(38,45,48)"
BLUE = "rgb(30,185,243)"
BLUE_PRESSED = "rgb(19,100,144)"
RED = "rgb(178,56,56)"
LINE = "rgb(200,199,204)"


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">{body}</svg>\n')


def rounded(w, h, fill, r=5, stroke=None, sw=1, opacity=1):
    s = f' stroke="{stroke}" stroke-width="{sw}"' if stroke else ""
    o = sw / 2 if stroke else 0
    return (f'<rect x="{o}" y="{o}" width="{w - 2 * o}" height="{h - 2 * o}" rx="{r}" '
            f'fill="{fill}" fill-opacity="{opacity}"{s}/>')


def row_path(w, h, top, bottom, r=5, inset=0):
    """A row outline: rounded top corners for a first row, rounded bottom ones for a last row."""
    a, b, c, d = inset, inset, w - inset, h - inset
    rt, rb = (r if top else 0), (r if bottom else 0)
    return (f"M{a},{b + rt} Q{a},{b} {a + rt},{b} L{c - rt},{b} Q{c},{b} {c},{b + rt} "
            f"L{c},{d - rb} Q{c},{d} {c - rb},{d} L{a + rb},{d} Q{a},{d} {a},{d - rb} Z")


def chevron(w, h, points, colour, width=3, opacity=1):
    pts = " ".join(f"{x},{y}" for x, y in points)
    return svg(w, h, f'<polyline points="{pts}" fill="none" stroke="{colour}" stroke-width="{width}" '
                     f'stroke-opacity="{opacity}" stroke-linecap="round" stroke-linejoin="round"/>')


def tick(colour, pts, width):
    p = " ".join(f"{x},{y}" for x, y in pts)
    return (f'<polyline points="{p}" fill="none" stroke="{colour}" stroke-width="{width}" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')


def images():
    im = {}
    # Top bar of the system navigation bar.
    im["nav_btn_bg"] = svg(320, 44, f'<rect width="320" height="44" fill="{BAR}"/>'
                                    '<rect y="43" width="320" height="1" fill="rgb(20,24,26)"/>')
    # Back arrow of the imitation bar, per button state.
    arrow = [(10, 2), (2, 10), (10, 18)]
    im["navBar_leftArrow"] = chevron(12, 20, arrow, BLUE)
    im["navBar_leftArrow_hl"] = chevron(12, 20, arrow, BLUE_PRESSED)
    im["navBar_leftArrow_dis"] = chevron(12, 20, arrow, "black", opacity=0.2)
    # Colour styles of the main action button (resizable: caps 10, 7, 10, 7).
    styles = {
        "blue": (BLUE, BLUE_PRESSED),
        "red": (RED, "rgb(130,40,40)"),
        "yellow": ("rgb(244,180,35)", "rgb(190,138,20)"),
        "green": ("rgb(0,153,68)", "rgb(0,108,48)"),
        "gray": ("rgb(222,222,226)", "rgb(190,190,196)"),
    }
    for word, (normal, pressed) in styles.items():
        im[f"btn_{word}_bg"] = svg(30, 44, rounded(30, 44, normal))
        im[f"btn_{word}_bg_hl"] = svg(30, 44, rounded(30, 44, pressed))
    im["btn_all_bg_dis"] = svg(30, 44, rounded(30, 44, "rgb(232,232,236)", stroke="rgb(210,210,214)"))
    # The wide blue button.
    im["bluebutton_290"] = svg(290, 44, rounded(290, 44, BLUE))
    im["bluebutton_290_hl"] = svg(290, 44, rounded(290, 44, BLUE_PRESSED))
    im["bluebutton_290_disabled"] = svg(290, 44, rounded(290, 44, "rgb(200,200,204)"))
    # Rows drawn like a grouped table (white titles on the bar's colour).
    row_fill, row_pressed, row_edge = BAR, "rgb(64,74,79)", "rgb(92,102,107)"
    im["more_kuang_nor"] = svg(300, 44, rounded(300, 44, row_fill, stroke=row_edge))
    im["more_kuang_pre"] = svg(300, 44, rounded(300, 44, row_pressed, stroke=row_edge))
    for name, top, bottom in (("tableFirstrow", True, False), ("tableLastrow", False, True),
                              ("tableMiddlerow", False, False)):
        for suffix, fill in (("", row_fill), ("_hl", row_pressed)):
            im[name + suffix] = svg(300, 44, f'<path d="{row_path(300, 44, top, bottom, inset=0.5)}" '
                                             f'fill="{fill}" stroke="{row_edge}"/>')
    # Red error borders.
    im["redBorder_resize"] = svg(30, 30, rounded(30, 30, "none", r=5, stroke=RED, sw=2))
    im["border_firstRow"] = svg(300, 44, f'<path d="{row_path(300, 44, True, False, inset=1)}" '
                                         f'fill="none" stroke="{RED}" stroke-width="2"/>')
    im["border_lastRow"] = svg(300, 44, f'<path d="{row_path(300, 44, False, True, inset=1)}" '
                                        f'fill="none" stroke="{RED}" stroke-width="2"/>')
    # Accessory arrows.
    im["blue_down_arrow"] = chevron(14, 9, [(2, 2), (7, 7), (12, 2)], BLUE, width=2)
    im["more_right_nor"] = chevron(9, 14, [(2, 2), (7, 7), (2, 12)], "rgb(199,199,204)", width=2)
    # Check and error marks (28 x 28) and the list check (18 x 14).
    im["checkmark"] = svg(28, 28, f'<circle cx="14" cy="14" r="11" fill="{BLUE}"/>'
                                  + tick("white", [(8, 14), (12, 18), (20, 10)], 2.5))
    im["errorMark"] = svg(28, 28, f'<circle cx="14" cy="14" r="11" fill="{RED}"/>'
                                  '<rect x="12.75" y="7" width="2.5" height="9" rx="1" fill="white"/>'
                                  '<circle cx="14" cy="20" r="1.5" fill="white"/>')
    im["cellCheck"] = svg(18, 14, tick(BLUE, [(2, 7), (7, 12), (16, 2)], 2.5))
    # The scan button beside a serial-number field (26 x 26): a barcode in a viewfinder.
    corners = " ".join(f"M{x},{y + dy} L{x},{y} L{x + dx},{y}" for x, y, dx, dy in
                       ((2, 2, 6, 6), (24, 2, -6, 6), (2, 24, 6, -6), (24, 24, -6, -6)))
    bars = "".join(f'<rect x="{x}" y="8" width="{w}" height="10" fill="{BAR}"/>'
                   for x, w in ((7, 1.5), (9.5, 1), (11.5, 2), (14.5, 1), (16.5, 1.5), (19, 1)))
    im["scan"] = svg(26, 26, f'<path d="{corners}" fill="none" stroke="{BAR}" stroke-width="2" '
                             f'stroke-linecap="round"/>{bars}'
                             f'<rect x="4" y="12.5" width="18" height="1" fill="{RED}"/>')
    # The login screen's remember-password toggle (16 x 16): an empty box, and a ticked one.
    im["login_checkbox"] = svg(16, 16, rounded(16, 16, "white", r=3, stroke="rgb(165,165,170)", sw=1.5))
    im["login_checkbox_selected"] = svg(16, 16, rounded(16, 16, BLUE, r=3)
                                        + tick("white", [(4, 8.5), (7, 11.5), (12.5, 5)], 2))
    # The login fields' icons (20 x 20): a person, and a padlock.
    grey = "rgb(150,150,156)"
    im["login_user"] = svg(20, 20, f'<circle cx="10" cy="6.5" r="4" fill="{grey}"/>'
                                   f'<path d="M2.5,18.5 Q2.5,11.5 10,11.5 Q17.5,11.5 17.5,18.5 Z" fill="{grey}"/>')
    im["login_password"] = svg(20, 20, f'<path d="M6,9 V6.5 A4,4 0 0 1 14,6.5 V9" fill="none" stroke="{grey}" '
                                       'stroke-width="2"/>'
                                       f'<rect x="3.5" y="9" width="13" height="9.5" rx="1.5" fill="{grey}"/>'
                                       '<circle cx="10" cy="13" r="1.5" fill="white"/>'
                                       '<rect x="9.25" y="13" width="1.5" height="3" fill="white"/>')
    # Menu rows: a white row between hairlines (resizable: caps 1 on every side), and the
    # pressed row, stretched as a whole.
    im["button_line"] = svg(10, 10, f'<rect width="10" height="10" fill="white"/>'
                                    f'<rect width="10" height="1" fill="{LINE}"/>'
                                    f'<rect y="9" width="10" height="1" fill="{LINE}"/>')
    im["more_cell_bg_hl"] = svg(320, 44, f'<rect width="320" height="44" fill="rgb(217,217,217)"/>'
                                         f'<rect width="320" height="1" fill="{LINE}"/>'
                                         f'<rect y="43" width="320" height="1" fill="{LINE}"/>')
    # Text field backgrounds (resizable: caps 14 on every side).
    im["textField_bg"] = svg(30, 30, rounded(30, 30, "white", stroke="rgb(200,199,204)"))
    im["textField_bg_hl"] = svg(30, 30, rounded(30, 30, "white", stroke=BLUE))
    # Hairlines of the form rows and lists: full width, and inset 16 points on the left.
    im["1pxLine_320Top"] = svg(320, 1, f'<rect width="320" height="1" fill="{LINE}"/>')
    im["1pxLine_320Bottom"] = svg(320, 1, f'<rect width="320" height="1" fill="{LINE}"/>')
    # The unread mark of a message or bulletin row, and the app icon a bulletin shows when its
    # picture cannot be had.
    im["unread_icon"] = svg(10, 10, f'<circle cx="5" cy="5" r="4.5" fill="rgb(230,50,40)"/>')
    im["icon-57"] = svg(57, 57, rounded(57, 57, BLUE, r=10) +
                        '<text x="28.5" y="40" font-family="sans-serif" font-size="34" font-weight="bold" '
                        'fill="white" text-anchor="middle">L</text>')
    # The follow page's two social networks.
    im["twoWei_weixin"] = svg(60, 60, rounded(60, 60, "rgb(26,173,25)", r=12) +
                              '<ellipse cx="25" cy="27" rx="15" ry="12" fill="white"/>'
                              '<ellipse cx="37" cy="35" rx="12" ry="10" fill="white" stroke="rgb(26,173,25)" stroke-width="2"/>')
    im["twoWei_weibo"] = svg(60, 60, rounded(60, 60, "rgb(230,22,45)", r=12) +
                             '<ellipse cx="28" cy="36" rx="17" ry="12" fill="white"/>'
                             '<circle cx="26" cy="37" r="5" fill="rgb(30,30,30)"/>'
                             '<path d="M40,14 A10,10 0 0 1 50,24" fill="none" stroke="rgb(255,180,0)" stroke-width="3"/>')
    im["1pxLine_304"] = svg(320, 1, f'<rect x="16" width="304" height="1" fill="{LINE}"/>')
    # The keyword field of the search lists: a white rounded box and a grey magnifier.
    im["searchTextField_bg"] = svg(304, 28, rounded(304, 28, "white", r=5))
    im["searchLogo"] = svg(13, 13, '<circle cx="5.5" cy="5.5" r="4.3" fill="none" stroke="rgb(142,142,147)" '
                                   'stroke-width="1.6"/><path d="M8.7,8.7 L12.2,12.2" stroke="rgb(142,142,147)" '
                                   'stroke-width="1.8" stroke-linecap="round"/>')
    # Photo slot decorations.
    hatch = "".join(f'<line x1="{x}" y1="94" x2="{x + 94}" y2="0" stroke="white" stroke-opacity="0.35" '
                    f'stroke-width="2"/>' for x in range(-94, 142, 18))
    im["watermark"] = svg(142, 94, hatch)
    im["upload_OK"] = svg(50, 50, '<circle cx="25" cy="25" r="22" fill="rgb(0,153,68)"/>'
                                  + tick("white", [(14, 26), (22, 34), (37, 17)], 4))
    im["upload_error"] = svg(50, 50, f'<circle cx="25" cy="25" r="22" fill="{RED}"/>'
                                     '<path d="M16,16 L34,34 M34,16 L16,34" stroke="white" stroke-width="4" '
                                     'stroke-linecap="round"/>')
    im.update(merchant_type_images())
    slot_images(im)
    prospect_images(im)
    guide_images(im)
    # Serial-number scan: the window's corner brackets over a faint frame, and its sweeping line.
    corners = "".join(f'<polyline points="{pts}" fill="none" stroke="{BLUE}" stroke-width="4"/>' for pts in (
        "2,22 2,2 22,2", "280,2 300,2 300,22", "2,81 2,101 22,101", "280,101 300,101 300,81"))
    im["scanning"] = svg(302, 103, '<rect x="1" y="1" width="300" height="101" fill="none" '
                                   'stroke="white" stroke-opacity="0.5" stroke-width="1"/>' + corners)
    im["line"] = svg(242, 2, '<defs><linearGradient id="g"><stop offset="0" stop-color="rgb(0,230,118)" '
                             'stop-opacity="0"/><stop offset="0.5" stop-color="rgb(0,230,118)"/>'
                             '<stop offset="1" stop-color="rgb(0,230,118)" stop-opacity="0"/></linearGradient></defs>'
                             '<rect width="242" height="2" fill="url(#g)"/>')
    # The accessory bar of the card-number panel: cancel on the left, confirm on the right.
    im["accessory_cancel_bg"] = svg(106, 55, '<rect width="106" height="55" fill="rgb(142,142,147)"/>'
                                             '<rect x="105" width="1" height="55" fill="rgb(120,120,125)"/>')
    im["accessory_confirm_bg"] = svg(214, 55, f'<rect width="214" height="55" fill="{BLUE}"/>')
    im["accessory_confirm_dis_bg"] = svg(214, 55, '<rect width="214" height="55" fill="rgb(200,200,204)"/>')
    # Drop-down mark of a row whose value is picked from a list.
    im["snbtnimg"] = svg(20, 20, '<circle cx="10" cy="10" r="9" fill="rgb(200,199,204)"/>'
                                 '<path d="M5.5,8 L10,13 L14.5,8 Z" fill="white"/>')
    # The sample bank card shown while the record has no card photo.
    im["bankCard"] = svg(320, 200, rounded(300, 180, "rgb(70,110,170)", r=12).replace(
        '<rect x="0" y="0"', '<rect x="10" y="10"')
        + '<rect x="36" y="62" width="44" height="34" rx="5" fill="rgb(226,196,110)"/>'
        + '<path d="M36,79 H80 M58,62 V96" stroke="rgb(170,140,60)" stroke-width="1.5"/>'
        + "".join(f'<rect x="{36 + g * 64}" y="120" width="52" height="14" rx="3" fill="white" fill-opacity="0.85"/>'
                  for g in range(4))
        + '<rect x="36" y="150" width="90" height="8" rx="2" fill="white" fill-opacity="0.5"/>')
    # The upload arrow of the one-page certification photo tiles.
    im["uploadArrow"] = svg(40, 40, f'<circle cx="20" cy="20" r="19" fill="none" stroke="{BLUE}" stroke-width="2"/>'
                                    f'<path d="M20,29 V12 M12,19 L20,11 L28,19" fill="none" stroke="{BLUE}" '
                                    'stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>')
    # Bank logos shown with the bank a card number names: a disc in the bank's colour.
    bank_colours = {
        "ICBC": "rgb(199,0,11)", "ABC": "rgb(0,145,115)", "BOC": "rgb(176,27,46)", "CCB": "rgb(0,67,148)",
        "COMM": "rgb(0,51,128)", "CMB": "rgb(200,22,30)", "PSBC": "rgb(0,121,60)", "CMBC": "rgb(0,94,160)",
        "CEB": "rgb(110,38,136)", "CITIC": "rgb(214,0,29)", "CIB": "rgb(0,64,152)", "SPDB": "rgb(0,52,120)",
    }
    for code, colour in bank_colours.items():
        im[f"bankcard_{code}"] = svg(36, 36, f'<circle cx="18" cy="18" r="17" fill="{colour}"/>'
                                             '<circle cx="18" cy="18" r="9" fill="none" stroke="white" stroke-width="3"/>'
                                             '<rect x="16" y="4" width="4" height="28" fill="white"/>')
    # Stamps of an audited merchant application: passed (a tick) and abnormal (an exclamation mark).
    im["auditStatusSuccsess"] = svg(80, 80, '<circle cx="40" cy="40" r="36" fill="none" stroke="rgb(32,170,239)" stroke-width="4"/>'
                                            + tick("rgb(32,170,239)", [(22, 41), (35, 54), (58, 28)], 7))
    im["auditStatusAbnormal"] = svg(80, 80, '<circle cx="40" cy="40" r="36" fill="none" stroke="rgb(255,59,48)" stroke-width="4"/>'
                                            '<rect x="36" y="18" width="8" height="30" rx="3" fill="rgb(255,59,48)"/>'
                                            '<circle cx="40" cy="58" r="5" fill="rgb(255,59,48)"/>')
    # Medals of the first four places of a ranking: gold, silver, bronze and blue.
    for place, colour in enumerate(["rgb(245,180,30)", "rgb(170,178,189)", "rgb(205,127,50)", BLUE], start=1):
        im[f"ranging_NO{place}"] = svg(26, 26, f'<path d="M8,1 L11,9 L15,9 L18,1 Z" fill="{RED}"/>'
                                               f'<circle cx="13" cy="16" r="9" fill="{colour}"/>'
                                               '<circle cx="13" cy="16" r="6.5" fill="none" stroke="white" '
                                               'stroke-width="1" stroke-opacity="0.7"/>')
    return im


TYPE_BLUE = "rgb(22,93,245)"
INDIVIDUAL_ORANGE = "rgb(235,118,35)"
GREY = "rgb(190,190,194)"


def person_shop(colour, back):
    """A market stall with an awning: the individual business logo (60 x 60)."""
    return svg(60, 60, f'<circle cx="30" cy="30" r="29" fill="{back}"/>'
                       f'<path d="M14,24 L18,15 L42,15 L46,24 Z" fill="{colour}"/>'
                       f'<rect x="17" y="24" width="26" height="20" rx="2" fill="none" stroke="{colour}" '
                       f'stroke-width="2.5"/>'
                       f'<rect x="26" y="32" width="8" height="12" fill="{colour}"/>')


def store_front(colour, back):
    """A shop with a card terminal: the merchant logo (60 x 60)."""
    return svg(60, 60, f'<circle cx="30" cy="30" r="29" fill="{back}"/>'
                       f'<rect x="13" y="17" width="34" height="24" rx="3" fill="none" stroke="{colour}" '
                       f'stroke-width="2.5"/>'
                       f'<rect x="13" y="23" width="34" height="5" fill="{colour}"/>'
                       f'<rect x="18" y="33" width="10" height="3" rx="1" fill="{colour}"/>'
                       f'<rect x="24" y="43" width="12" height="3" rx="1" fill="{colour}"/>')


def merchant_type_images():
    """The merchant-type tiles, the data-entry hub's ticks and its small icons."""
    im = {}
    im["IndividualTypeLogo"] = person_shop("white", INDIVIDUAL_ORANGE)
    im["IndividualTypeLogo_gray"] = person_shop("white", GREY)
    im["IndividualTypeLogo_press"] = person_shop(TYPE_BLUE, "white")
    im["merchantTypeLogo"] = store_front("white", TYPE_BLUE)
    im["merchantTypeLogo_gray"] = store_front("white", GREY)
    im["merchantTypeLogopress"] = store_front(TYPE_BLUE, "white")
    # The tiles' choice marks (22 x 22): an empty ring, and a white disc with a blue tick.
    im["choose_png"] = svg(22, 22, f'<circle cx="11" cy="11" r="9.5" fill="white" stroke="{GREY}" '
                                   'stroke-width="1.5"/>')
    im["choose_press_png"] = svg(22, 22, '<circle cx="11" cy="11" r="10" fill="white"/>'
                                         + tick(TYPE_BLUE, [(6, 11.5), (9.5, 15), (16, 7.5)], 2.2))
    # A complete section of the hub (20 x 20).
    im["whiteright"] = svg(20, 20, f'<circle cx="10" cy="10" r="9" fill="{BLUE}"/>'
                                   + tick("white", [(5.5, 10.5), (8.5, 13.5), (14.5, 7)], 2))
    # The agreement tick box (20 x 20).
    im["checkBox_normal"] = svg(20, 20, rounded(20, 20, "white", r=3, stroke="rgb(165,165,170)", sw=1.5))
    im["checkBox_checked"] = svg(20, 20, rounded(20, 20, BLUE, r=3)
                                         + tick("white", [(5, 10.5), (8.5, 14), (15, 6.5)], 2.2))
    # Special instructions: add one, or edit the ones written (20 x 20).
    im["add"] = svg(20, 20, f'<circle cx="10" cy="10" r="9" fill="none" stroke="{BLUE}" stroke-width="1.5"/>'
                            f'<path d="M10,5.5 L10,14.5 M5.5,10 L14.5,10" stroke="{BLUE}" stroke-width="1.8" '
                            'stroke-linecap="round"/>')
    im["edit"] = svg(20, 20, f'<path d="M4,16 L5,12 L13,4 L16,7 L8,15 Z" fill="none" stroke="{BLUE}" '
                             'stroke-width="1.6" stroke-linejoin="round"/>'
                             f'<path d="M3,18 L17,18" stroke="{BLUE}" stroke-width="1.6" stroke-linecap="round"/>')
    return im


# ---- the photo slots: overview placeholders, sample pictures, download overlay ----

GREY_BG = "rgb(244,251,254)"
INK = "rgb(120,150,170)"


def subject(kind, w, h):
    """A simple drawing of what a slot's photo shows, fitted into w x h."""
    cx, cy = w / 2, h / 2
    u = min(w / 142, h / 94)
    if kind in ("idFront", "idBack", "idHeld"):
        cw, ch = 110 * u, 70 * u
        # The held card sits lower, leaving room for the head above it.
        x, y = cx - cw / 2, cy - ch / 2 + (10 * u if kind == "idHeld" else 0)
        body = (f'<rect x="{x}" y="{y}" width="{cw}" height="{ch}" rx="{6 * u}" fill="white" '
                f'stroke="{INK}" stroke-width="{1.5 * u}"/>')
        if kind == "idBack":
            body += (f'<circle cx="{x + 20 * u}" cy="{y + 20 * u}" r="{11 * u}" fill="none" stroke="rgb(200,60,60)" '
                     f'stroke-width="{2 * u}"/>')
            for i in range(3):
                body += (f'<rect x="{x + 15 * u}" y="{y + (40 + 9 * i) * u}" width="{80 * u}" height="{3 * u}" '
                         f'fill="{INK}"/>')
        else:
            body += (f'<rect x="{x + 72 * u}" y="{y + 10 * u}" width="{28 * u}" height="{36 * u}" fill="{INK}" '
                     f'fill-opacity="0.5"/>')
            for i in range(4):
                body += (f'<rect x="{x + 10 * u}" y="{y + (12 + 11 * i) * u}" width="{52 * u}" height="{3 * u}" '
                         f'fill="{INK}"/>')
        if kind == "idHeld":
            body += (f'<circle cx="{cx}" cy="{y - 4 * u}" r="{13 * u}" fill="rgb(250,220,190)" stroke="{INK}" '
                     f'stroke-width="{u}"/>'
                     f'<rect x="{x - 8 * u}" y="{y + ch - 14 * u}" width="{22 * u}" height="{12 * u}" rx="{5 * u}" '
                     f'fill="rgb(250,220,190)"/>')
        return body
    if kind == "bankCard":
        cw, ch = 110 * u, 68 * u
        x, y = cx - cw / 2, cy - ch / 2
        return (f'<rect x="{x}" y="{y}" width="{cw}" height="{ch}" rx="{7 * u}" fill="{BLUE}"/>'
                f'<rect x="{x + 12 * u}" y="{y + 18 * u}" width="{18 * u}" height="{14 * u}" rx="{2 * u}" '
                f'fill="rgb(240,200,90)"/>'
                + "".join(f'<rect x="{x + (12 + 22 * i) * u}" y="{y + 44 * u}" width="{18 * u}" height="{5 * u}" '
                          f'fill="white"/>' for i in range(4)))
    if kind in ("licence", "orgCode", "tax", "account", "lease", "supplementary"):
        dw, dh = 62 * u, 82 * u
        x, y = cx - dw / 2, cy - dh / 2
        body = (f'<rect x="{x}" y="{y}" width="{dw}" height="{dh}" fill="white" stroke="{INK}" '
                f'stroke-width="{1.5 * u}"/>')
        head = {"licence": "rgb(200,60,60)", "orgCode": "rgb(60,140,80)", "tax": "rgb(200,140,40)",
                "account": "rgb(60,100,180)", "lease": INK, "supplementary": INK}[kind]
        body += f'<rect x="{x + 10 * u}" y="{y + 8 * u}" width="{42 * u}" height="{6 * u}" fill="{head}"/>'
        for i in range(5):
            body += (f'<rect x="{x + 8 * u}" y="{y + (24 + 9 * i) * u}" width="{46 * u}" height="{2.5 * u}" '
                     f'fill="{INK}" fill-opacity="0.7"/>')
        if kind in ("licence", "orgCode", "tax", "account"):
            body += (f'<circle cx="{x + 45 * u}" cy="{y + 68 * u}" r="{9 * u}" fill="none" stroke="rgb(200,60,60)" '
                     f'stroke-width="{2 * u}"/>')
        if kind == "supplementary":
            body = (f'<rect x="{x + 8 * u}" y="{y - 6 * u}" width="{dw}" height="{dh}" fill="white" stroke="{INK}" '
                    f'stroke-width="{u}"/>') + body
        return body
    if kind in ("shopFront", "overall", "checkstand"):
        sw, sh = 110 * u, 72 * u
        x, y = cx - sw / 2, cy - sh / 2
        body = f'<rect x="{x}" y="{y + 16 * u}" width="{sw}" height="{sh - 16 * u}" fill="white" stroke="{INK}" stroke-width="{1.5 * u}"/>'
        if kind == "shopFront":
            body += (f'<rect x="{x - 4 * u}" y="{y}" width="{sw + 8 * u}" height="{18 * u}" fill="{BLUE}"/>'
                     f'<rect x="{cx - 12 * u}" y="{y + 36 * u}" width="{24 * u}" height="{36 * u}" fill="{INK}" fill-opacity="0.6"/>')
        elif kind == "overall":
            for i in range(3):
                body += (f'<rect x="{x + (8 + 34 * i) * u}" y="{y + 26 * u}" width="{26 * u}" height="{40 * u}" '
                         f'fill="none" stroke="{INK}" stroke-width="{u}"/>')
        else:
            body += (f'<rect x="{x + 20 * u}" y="{y + 44 * u}" width="{70 * u}" height="{26 * u}" fill="{INK}" fill-opacity="0.5"/>'
                     f'<rect x="{x + 40 * u}" y="{y + 28 * u}" width="{28 * u}" height="{16 * u}" fill="rgb(40,40,40)"/>')
        return body
    if kind == "product":
        return "".join(f'<rect x="{cx + (i - 1.5) * 26 * u}" y="{cy - (10 + 8 * (i % 2)) * u}" width="{20 * u}" '
                       f'height="{(28 + 8 * (i % 2)) * u}" rx="{3 * u}" fill="{c}"/>'
                       for i, c in enumerate(["rgb(200,60,60)", BLUE, "rgb(60,140,80)", "rgb(240,180,60)"]))
    if kind == "partners":
        return "".join(f'<circle cx="{cx + dx * u}" cy="{cy - 14 * u}" r="{12 * u}" fill="rgb(250,220,190)" stroke="{INK}" '
                       f'stroke-width="{u}"/><rect x="{cx + (dx - 16) * u}" y="{cy}" width="{32 * u}" height="{30 * u}" '
                       f'rx="{8 * u}" fill="{c}"/>' for dx, c in ((-22, BLUE), (22, INK)))
    return ""


SLOT_PICTURES = [
    ("identifyFaceHolder", "templeIdentifyFaceHolder", "idFront"),
    ("identifyReverseHolder", "templeIdentifyReverseHolder", "idBack"),
    ("userAndIdentifyImageHolder", "templeUserAndIdentifyImageHolder", "idHeld"),
    ("bankCardHolder", "templeBankCardHolder", "bankCard"),
    ("BusinessLicenceImageHolder", "templeBusinessLicenceImageHolder", "licence"),
    ("OrganizationCodeImageHolder", "templeOrganizationCodeImageHolder", "orgCode"),
    ("TaxRegistrationCertificateImageHolder", "templeTaxRegistrationCertificateImageHolder", "tax"),
    ("OpensAccountLicenceImageHolder", "templeOpensAccountLicenceImageHolder", "account"),
    ("LeaseAgreementImageHolder", "templeLeaseAgreementImageHolder", "lease"),
    ("ShopsDoorHeaderImageHolder", "templeShopsDoorHeaderImageHolder", "shopFront"),
    ("ShopsOverallViewImageHolder", "templeShopsOverallViewImageHolder", "overall"),
    ("ProductImageHolder", "templeProductImageHolder", "product"),
    ("ShopsCheckstandImageHolder", "templeShopsCheckstandImageHolder", "checkstand"),
    ("PartanersHolder", "templePartanersHolder", "partners"),
    ("supplementaryImageHolder", "templeSupplementaryImageHolder", "supplementary"),
]


def slot_images(im):
    plus = (f'<circle cx="126" cy="16" r="10" fill="{BLUE}"/>'
            '<path d="M126,10 L126,22 M120,16 L132,16" stroke="white" stroke-width="2.5" stroke-linecap="round"/>')
    for holder, temple, kind in SLOT_PICTURES:
        # The overview's placeholder (142 x 94): the subject faded, with a "+" to add the photo.
        im[holder] = svg(142, 94, f'<rect width="142" height="94" fill="{GREY_BG}"/>'
                                  f'<g opacity="0.55">{subject(kind, 142, 94)}</g>{plus}')
        # The sample picture of the photo step and the sample pager (a page of 320 x 431).
        im[temple] = svg(320, 431, f'<rect width="320" height="431" fill="rgb(30,34,36)"/>'
                                   f'<rect x="20" y="60" width="280" height="311" rx="8" fill="rgb(236,240,243)"/>'
                                   f'<g transform="translate(20,122)">{subject(kind, 280, 186)}</g>')
    # A passed photo of a correction.
    im["imageAudited"] = svg(142, 94, f'<rect width="142" height="94" fill="{GREY_BG}"/>'
                                      '<circle cx="71" cy="47" r="26" fill="rgb(0,153,68)"/>'
                                      + tick("white", [(58, 48), (68, 58), (86, 38)], 5))
    # The download overlay: its panel and the 18 frames of its spinner.
    im["downloadingBackgroundVew"] = svg(214, 126, rounded(214, 126, "black", r=10, opacity=0.75))
    for n in range(1, 19):
        spokes = ""
        for k in range(12):
            op = 0.15 + 0.85 * (((k - (n - 1) * 12 / 18) % 12) / 11)
            spokes += (f'<line x1="17" y1="4" x2="17" y2="10" stroke="white" stroke-width="3" stroke-linecap="round" '
                       f'stroke-opacity="{op:.2f}" transform="rotate({k * 30} 17 17)"/>')
        im[f"downloading{n}"] = svg(34, 34, spokes)


def prospect_images(im):
    """The controls of the prospect forms: camera, row arrow, text and call buttons."""
    grey = "rgb(142,142,147)"
    # The camera button of the shop-photo row (drawn in the middle of its 50 x 44 button).
    im["camera"] = svg(26, 20, f'<path d="M2,6 Q2,4 4,4 L8,4 L10,1 L16,1 L18,4 L22,4 Q24,4 24,6 L24,17 Q24,19 22,19 '
                               f'L4,19 Q2,19 2,17 Z" fill="{BLUE}"/>'
                               '<circle cx="13" cy="11" r="4.5" fill="none" stroke="white" stroke-width="2"/>')
    # The arrow at the end of a row that opens a list.
    im["cell_arr"] = chevron(7, 13, [(1.5, 1.5), (5.5, 6.5), (1.5, 11.5)], grey, width=1.8)
    # The text and call buttons of the mobile row.
    im["message"] = svg(22, 20, f'<path d="M3,2 H19 Q21,2 21,4 V13 Q21,15 19,15 H9 L4,19 L5,15 H3 Q1,15 1,13 V4 Q1,2 3,2 Z" '
                                f'fill="{BLUE}"/>'
                                + "".join(f'<circle cx="{x}" cy="8.5" r="1.4" fill="white"/>' for x in (6.5, 11, 15.5)))
    im["phone"] = svg(20, 20, f'<path d="M5,1.5 L8,5.5 L6.2,8 Q8,12 12,13.8 L14.5,12 L18.5,15 L17,18 Q15.5,19.5 12,18 '
                              f'Q4,14.5 2,8 Q0.5,4.5 2,3 Z" fill="{BLUE}"/>')


def guide_images(im):
    """The first-start guide's two pages for each screen height (iPhone5_*: 568 points, iPhone4_*:
    480): signing merchants up, then following their audits. The second page draws the enter
    button where the guide puts its tap area (centred at y 477 or 421, 175 x 50)."""
    pages = {
        1: ("开通商户，随时随地", "拍照、录入、提交，一部手机完成商户进件"),
        2: ("审核进度，一目了然", "审核结果及时通知，驳回资料当场修改"),
    }
    band = "rgb(33,186,240)"
    yellow = "rgb(255,207,55)"
    for name, height in (("iPhone5", 568), ("iPhone4", 480)):
        tall = height == 568
        cy = 210 if tall else 175
        for page, (title, sub) in pages.items():
            body = (f'<rect x="0" y="0" width="320" height="{height}" fill="rgb(255,255,255)"/>'
                    f'<rect x="0" y="0" width="320" height="{cy + 110}" fill="{band}"/>'
                    f'<circle cx="160" cy="{cy}" r="86" fill="rgb(255,255,255)" fill-opacity="0.18"/>')
            if page == 1:
                # A phone showing a photo form, beside a card reader.
                body += (f'<rect x="118" y="{cy - 66}" width="84" height="132" rx="12" fill="rgb(255,255,255)"/>'
                         f'<rect x="126" y="{cy - 52}" width="68" height="96" fill="rgb(225,244,252)"/>'
                         f'<circle cx="160" cy="{cy + 56}" r="5" fill="rgb(200,200,205)"/>'
                         f'<rect x="136" y="{cy - 38}" width="48" height="34" rx="3" fill="{band}"/>'
                         f'<circle cx="160" cy="{cy - 21}" r="9" fill="rgb(255,255,255)"/>'
                         f'<rect x="136" y="{cy + 4}" width="48" height="6" rx="3" fill="rgb(180,220,236)"/>'
                         f'<rect x="136" y="{cy + 16}" width="34" height="6" rx="3" fill="rgb(180,220,236)"/>'
                         f'<rect x="196" y="{cy + 8}" width="44" height="58" rx="6" fill="{yellow}"/>'
                         f'<rect x="204" y="{cy + 18}" width="28" height="6" rx="2" fill="rgb(255,255,255)"/>')
            else:
                # Three applications with their audit states.
                for i, (mark, colour) in enumerate((("通过", band), ("待审", "rgb(255,160,40)"), ("修改", "rgb(240,80,80)"))):
                    y = cy - 58 + i * 42
                    body += (f'<rect x="92" y="{y}" width="136" height="34" rx="5" fill="rgb(255,255,255)"/>'
                             f'<rect x="102" y="{y + 10}" width="60" height="6" rx="3" fill="rgb(200,200,205)"/>'
                             f'<rect x="102" y="{y + 21}" width="40" height="5" rx="2.5" fill="rgb(225,225,230)"/>'
                             f'<text x="216" y="{y + 22}" font-family="Noto Sans CJK SC" font-size="11" fill="{colour}" '
                             f'text-anchor="end">{mark}</text>')
            ty = cy + 110 + (56 if tall else 44)
            body += (f'<text x="160" y="{ty}" font-family="Noto Sans CJK SC" font-size="22" font-weight="bold" '
                     f'fill="rgb(50,50,50)" text-anchor="middle">{title}</text>'
                     f'<text x="160" y="{ty + 30}" font-family="Noto Sans CJK SC" font-size="13" fill="rgb(130,130,135)" '
                     f'text-anchor="middle">{sub}</text>')
            if page == 2:
                by = 477 if tall else 421
                body += (f'<rect x="72.5" y="{by - 25}" width="175" height="50" rx="25" fill="{yellow}"/>'
                         f'<text x="160" y="{by + 7}" font-family="Noto Sans CJK SC" font-size="18" font-weight="bold" '
                         f'fill="rgb(255,255,255)" text-anchor="middle">立即体验</text>')
            im[f"{name}_{page}"] = svg(320, height, body)


def download_code():
    """The merchant app's download code of the success page: a QR code drawn by zint."""
    import shutil
    import subprocess
    if not shutil.which("zint"):
        print("zint not found: merchantAppDownloadCode.svg left as it is")
        return
    subprocess.run(["zint", "-b", "58", "--filetype=svg", "-o", os.path.join(OUT, "merchantAppDownloadCode.svg"),
                    "-d", "https://m.corvella.example/lumio/download"], check=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, text in sorted(images().items()):
        with open(os.path.join(OUT, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(text)
    download_code()


if __name__ == "__main__":
    main()
