#!/usr/bin/env python3
"""Writes the main menu's layout data/ui/interface/interface_menu.ui and its
timeline interface_menu.uia. The menu's many repeated items (countries,
scenarios, profile slots, option rows) are laid out here in loops; run it
again after a change and commit both files:

    python3 tools/layouts/interface_menu.py data/ui/interface

A test (BundledLayouts) runs it into a temporary folder and compares.

Layout units: 1280 x 1024 over the window, each pane placed from its
parent's centre, y upwards. Pictures come from the atlas interface_menu.dds
(tools/assetgen/GuiAtlas.cpp paints it). Timeline at 25 frames a second:
0-10 a window appears and goes, 20-40 a button idles, lights up, hovers and
dims, 50-125 the intro, 130-380 the clouds, 400-425 the return, 430-480 the
loading, 490-515 the fade to black, 520-545 a trophy's glare, 550-575 a
completion mark.
"""

import os
import sys
from xml.sax.saxutils import escape

ATLAS = "interface_menu.dds"
FONT = "DejaVuSans"

panes = []      # (name, xml)
tree = {}       # parent name -> [child names]
order = []      # root children in drawing order
alpha_keys = {} # pane -> [(frame, value)]
scale_keys = {} # pane -> [(frame, value)]
rotate_keys = {}


def add(parent, name, xml):
    assert name not in dict(panes), name
    panes.append((name, xml))
    tree.setdefault(parent, []).append(name)


def frame_xml(kind, name, x, y, w, h, extra_attrs="", comment="", anims=None, body="", scale=1):
    user = ""
    entries = []
    if kind == "Picture":
        entries.append(("atlas", ATLAS))
    for anim, value in (anims or []):
        entries.append((anim, value))
    if entries:
        user = "<userData>" + "".join(
            '<entry key="%s">%s</entry>' % (k, v) for k, v in entries) + "</userData>"
    comment_xml = "<comment>%s</comment>" % escape(comment) if comment else "<comment/>"
    return ('<pane kind="%s" name="%s"%s>%s<anchor horizontal="Center" vertical="Center"/>'
            '<translate x="%g" y="%g" z="0"/><rotate x="0" y="0" z="0"/><scale x="%g" y="%g"/>'
            '<size x="%g" y="%g"/>%s%s</pane>') % (kind, name, extra_attrs, comment_xml, x, y, scale, scale, w, h, body,
                                                  user)


def null(parent, name, x, y, w, h, anims=None, hidden=False):
    add(parent, name, frame_xml("Null", name, x, y, w, h, ' visible="false"' if hidden else "", anims=anims))


def picture(parent, name, texture, x, y, w, h, anims=None, hidden=False, alpha=None):
    attrs = (' visible="false"' if hidden else "") + (' alpha="%d"' % alpha if alpha is not None else "")
    body = '<picture><material name="m"><texMap name="%s"/></material></picture>' % texture
    add(parent, name, frame_xml("Picture", name, x, y, w, h, attrs, anims=anims, body=body))


def text(parent, name, x, y, w, h, key="", value="", size=22, align="Center", colour=(60, 40, 20), hidden=False,
         scale=1):
    """A text box that takes w x h of its parent; with a scale below 1 its glyphs draw smaller, the box
    growing by as much so that it keeps that room."""
    body = ('<textBox font="%s" charSpace="0" lineSpace="2"><fontSize x="%d" y="%d"/>%s'
            '<topColour r="%d" g="%d" b="%d" a="255"/><bottomColour r="%d" g="%d" b="%d" a="255"/>'
            '<alignment horizontal="%s" vertical="Center"/></textBox>') % (
        FONT, size, size, "<text>%s</text>" % escape(value) if value else "<text/>",
        colour[0], colour[1], colour[2], colour[0] * 3 // 4, colour[1] * 3 // 4, colour[2] * 3 // 4, align)
    add(parent, name, frame_xml("TextBox", name, x, y, w / scale, h / scale, ' visible="false"' if hidden else "",
                                comment=key, body=body, scale=scale))


# A page's panel is 820 x 700; its rim takes 6 % of each side. The title sits inside the rim's top, the
# items under it, the paging buttons inside its bottom.
PAGE_TITLE_Y = 280
ITEM_W = 700
ITEM_H = 165
ITEM_STEP = 172
ITEM_TOP_Y = 170
PAGER_Y = -282

WINDOW_ANIMS = [("a_show", "0 5 1"), ("a_hide", "5 10 1")]
BUTTON_ANIMS = [("a_idle", "20 30 1"), ("a_mouseover", "30 33 1"), ("a_hover", "33 36 1"),
                ("a_mouseout", "36 40 1")]


def window(parent, name, texture, x, y, w, h):
    if texture:
        picture(parent, name, texture, x, y, w, h, anims=WINDOW_ANIMS, hidden=True)
    else:
        null(parent, name, x, y, w, h, anims=WINDOW_ANIMS, hidden=True)
    # Appears and goes; any later frame (the menu's own animations) leaves it fully drawn.
    alpha_keys[name] = [(0, 0), (5, 255), (10, 0), (11, 255)]


def item(parent, name, x, y, w, h):
    null(parent, name, x, y, w, h, anims=WINDOW_ANIMS)
    alpha_keys[name] = [(0, 0), (5, 255), (10, 0), (11, 255)]


def button(parent, name, x, y, w, h, key="", value="", texture="menu_button", size=22, label=True):
    picture(parent, name, texture, x, y, w, h, anims=BUTTON_ANIMS)
    scale_keys[name] = [(20, 1.0), (30, 1.0), (33, 1.08), (36, 1.08), (40, 1.0)]
    if label and (key or value):
        text(name, name + "_t", 0, 0, w - 10, h - 6, key=key, value=value, size=size, colour=(255, 255, 240))


def build():
    # The base layer: the sky, the logos, the version and the media notice.
    picture("RootPane", "menu_bg", "menu_sky", 0, 0, 1280, 1024,
            anims=[("a_start", "50 125 1"), ("a_clouds", "130 380 1")])
    alpha_keys["menu_bg"] = [(50, 0), (125, 255)]
    scale_keys["menu_bg"] = [(130, 1.0), (255, 1.03), (380, 1.0)]
    picture("RootPane", "start_logo1_vw", "menu_pub_vw", 520, 440, 180, 90, hidden=True)
    picture("RootPane", "start_logo1_pel", "menu_pub_pel", 520, 440, 180, 90, hidden=True)
    picture("RootPane", "start_logo1_mar", "menu_pub_mar", 520, 440, 180, 90, hidden=True)
    picture("RootPane", "start_logo2_tov", "menu_pub_tov", 520, 350, 180, 90, hidden=True)
    picture("RootPane", "start_logo2_vw", "menu_pub_vw", 520, 350, 180, 90, hidden=True)
    text("RootPane", "menu_version", 500, -490, 260, 30, size=18, align="Right", colour=(255, 255, 255))
    # The notice's two lines keep inside the plate's rim in every language.
    picture("RootPane", "copy_media", "menu_media", -430, -470, 400, 64)
    text("copy_media", "copy_media_txt", 0, 0, 340, 54, key="menu/media", size=16, colour=(255, 255, 255))

    # The menu: every page and side bar, on a layer of its own.
    null("RootPane", "menu", 0, 0, 1280, 1024,
         anims=[("a_return", "400 425 1"), ("a_loading", "430 480 1"), ("a_fade2black", "490 515 1")])
    alpha_keys["menu"] = [(400, 0), (425, 255), (430, 255), (480, 0), (490, 255), (515, 0)]

    window("menu", "m_farmlogo", "menu_logo", 0, 400, 220, 160)

    # The profile badge.
    window("menu", "m_profile", "menu_badge", -470, 430, 300, 110)
    # Inside the badge's rim: the longest name the profile edit takes fits whole.
    text("m_profile", "m_profile_txt1", 0, 20, 260, 36, size=24)
    text("m_profile", "m_profile_txt2", 0, -22, 260, 30, size=18)
    picture("m_profile", "m_profile_img1", "menu_lock", 120, 20, 32, 32, hidden=True)
    button("m_profile", "btn_profile_1", 0, 0, 300, 110, texture="menu_badge", label=False)
    alpha_keys["btn_profile_1"] = [(20, 0)]

    # The main bar and the side bars.
    main_labels = ["menu/main/continue", "menu/main/play", "menu/main/manual", "menu/main/credits",
                   "menu/main/options", "menu/main/exit", "menu/main/sandbox"]
    window("menu", "m_itmmain", "menu_bar", -470, -40, 300, 650)
    for i, key in enumerate(main_labels):
        button("m_itmmain", "btn_itmmain_%d" % (i + 1), 0, 250 - i * 82, 260, 64, key=key, label=i > 0)
    # Continue names the scenario under way on a smaller second line.
    text("btn_itmmain_1", "btn_itmmain_1_t", 0, 10, 250, 30, key=main_labels[0], colour=(255, 255, 240))
    text("btn_itmmain_1", "m_itmmain_1_txt2", 0, -16, 240, 20, size=14, colour=(255, 255, 200), scale=0.7)

    def side(name, buttons):
        window("menu", name, "menu_bar", -470, -40, 300, 650)
        for i, (button_name, key) in enumerate(buttons):
            button(name, button_name, 0, 250 - i * 82, 260, 64, key=key)

    side("m_itmland", [("btn_itmland_1", "menu/back")])
    side("m_itmfarm", [("btn_itmfarm_1", "menu/back")])
    side("m_itmopti", [("btn_itmopti_1", "menu/options/accept"), ("btn_itmopti_2", "menu/back")])
    side("m_itmcred", [("btn_itmcred_1", "menu/back")])
    side("m_itmprof", [("btn_itmprof_1", "")])
    text("btn_itmprof_1", "btn_itmprof_1_t", 0, 0, 250, 58, key="menu/back", colour=(255, 255, 240))
    side("m_itmsand", [("btn_itmsand_1", "menu/sandbox/start"), ("btn_itmsand_2", "menu/back")])

    # Countries: three items and the paging buttons.
    window("menu", "m_conland", "menu_panel", 160, -40, 820, 700)
    text("m_conland", "m_conland_title", 0, PAGE_TITLE_Y, 700, 40, key="menu/countries/title", size=30)
    for n in range(1, 4):
        root = "m_conland_%d" % n
        y = ITEM_TOP_Y - (n - 1) * ITEM_STEP
        item("m_conland", root, 0, y, ITEM_W, ITEM_H)
        picture(root, root + "_img1", "menu_bar", 0, 0, ITEM_W, ITEM_H, alpha=204)
        # The padlocks keep the left, the texts start right of them.
        text(root, root + "_txt1", -60, 45, 340, 36, size=28, align="Left")
        text(root, root + "_txt2", -60, -5, 340, 50, size=16, align="Left", scale=0.75)
        text(root, root + "_txt3", 235, 45, 130, 30, key="menu/countries/farms", size=16, scale=0.75)
        text(root, root + "_txt5", 180, 12, 50, 30, size=22)
        text(root, root + "_txt4", 235, 12, 60, 30, key="menu/countries/unlocked", size=16, scale=0.75)
        text(root, root + "_txt6", 290, 12, 50, 30, size=22)
        picture(root, root + "_img2", "menu_lock", -270, 30, 60, 60, hidden=True)
        picture(root, root + "_img3", "menu_lock", -270, -35, 40, 40, hidden=True)
        button(root, "btn_conland_%d" % n, 210, -42, 180, 50, key="menu/countries/choose")
        picture(root, "bdis_conland_%d_1" % n, "menu_dim", 210, -42, 180, 50, hidden=True)
        text(root, "bdis_conland_%d_2" % n, 210, -42, 170, 44, size=16, hidden=True, scale=0.75)
        text(root, root + "_txt7", -60, -55, 340, 24, size=14, hidden=True, scale=0.75)
    button("m_conland", "btn_conland_p", -280, PAGER_Y, 120, 44, value="<", texture="menu_button_small")
    button("m_conland", "btn_conland_n", 280, PAGER_Y, 120, 44, value=">", texture="menu_button_small")

    # Scenarios: three items and the paging buttons.
    window("menu", "m_confarm", "menu_panel", 160, -40, 820, 700)
    text("m_confarm", "m_confarm_title", 0, PAGE_TITLE_Y, 700, 40, key="menu/scenarios/title", size=30)
    for n in range(1, 4):
        root = "m_confarm_%d" % n
        y = ITEM_TOP_Y - (n - 1) * ITEM_STEP
        item("m_confarm", root, 0, y, ITEM_W, ITEM_H)
        picture(root, root + "_bg", "menu_bar", 0, 0, ITEM_W, ITEM_H, alpha=204)
        picture(root, root + "_img2", "interface_menu_farm_01", -240, 0, 130, 130)
        picture(root, root + "_img4", "menu_dim", -240, 0, 130, 130, hidden=True)
        picture(root, root + "_img3", "menu_lock", -240, 0, 60, 60, hidden=True)
        # The story takes up to four lines between the name and the difficulty.
        text(root, root + "_txt1", -15, 50, 270, 32, size=26, align="Left", scale=0.9)
        text(root, root + "_txt2", -15, -4, 270, 72, size=15, align="Left", scale=0.6)
        text(root, root + "_txt5", -15, -55, 270, 24, size=16, align="Left", scale=0.75)
        text(root, root + "_txt9", 190, 52, 90, 22, key="menu/scenarios/best", size=14, scale=0.7)
        text(root, root + "_txt6", 190, 30, 90, 22, size=18, scale=0.8)
        text(root, root + "_txt7", 290, 52, 90, 22, key="menu/scenarios/median", size=14, scale=0.7)
        text(root, root + "_txt8", 290, 30, 90, 22, size=18, scale=0.8)
        picture(root, root + "_co", "menu_check", 170, -5, 36, 36, anims=[("a_completed", "550 575 1")])
        picture(root + "_co", root + "_coc", "menu_check_done", 0, 0, 36, 36, hidden=True)
        picture(root, root + "_tr", "menu_trophy", 310, -5, 36, 36,
                anims=[("a_glare", "520 545 1"), ("a_completed", "550 575 1")])
        picture(root + "_tr", root + "_trc", "menu_trophy_won", 0, 0, 36, 36, hidden=True)
        scale_keys[root + "_co"] = [(550, 1.0), (562, 1.5), (575, 1.0)]
        scale_keys[root + "_tr"] = [(550, 1.0), (562, 1.5), (575, 1.0)]
        rotate_keys[root + "_tr"] = [(520, 0.0), (532, 10.0), (545, 0.0)]
        button(root, "btn_confarm_%d" % n, 240, -45, 160, 44, key="menu/scenarios/start")
        picture(root, "bdis_confarm_%d_1" % n, "menu_dim", 240, -45, 160, 44, hidden=True)
        text(root, "bdis_confarm_%d_2" % n, 240, -45, 150, 40, size=15, hidden=True, scale=0.7)
    button("m_confarm", "btn_confarm_p", -280, PAGER_Y, 120, 44, value="<", texture="menu_button_small")
    button("m_confarm", "btn_confarm_n", 280, PAGER_Y, 120, 44, value=">", texture="menu_button_small")

    # Options: seven rows of a value between two buttons.
    window("menu", "m_conopti", "menu_panel", 160, -40, 820, 700)
    text("m_conopti", "m_conopti_title", 0, PAGE_TITLE_Y, 700, 40, key="menu/options/title", size=30)
    option_rows = [(1, "menu/options/resolution"), (2, "menu/options/fullscreen"), (3, "menu/options/volume"),
                   (4, "menu/options/language"), (5, "menu/options/antialiasing"), (6, "menu/options/scrolling"),
                   (7, "menu/options/tutorial")]
    for i, (n, key) in enumerate(option_rows):
        y = 220 - i * 76
        text("m_conopti", "m_conopti_%d_txt" % n, -195, y, 310, 40, key=key, size=22, align="Left")
        text("m_conopti", "m_conopti_%d_val" % n, 190, y, 200, 40, size=22)
        up, down = ("m_conopti_7u", "m_conopti_7d") if n == 7 else ("btn_conopti_%du" % n, "btn_conopti_%dd" % n)
        button("m_conopti", down, 50, y, 44, 44, value="<", texture="menu_button_small")
        button("m_conopti", up, 330, y, 44, 44, value=">", texture="menu_button_small")

    # Credits, with the publisher's logo.
    window("menu", "m_concred", "menu_panel", 160, -40, 820, 700)
    text("m_concred", "m_concred_title", 0, PAGE_TITLE_Y, 700, 40, key="menu/credits/title", size=30)
    text("m_concred", "m_concred_txt1", 0, 100, 740, 300, key="menu/credits/text", size=20)
    picture("m_concred", "m_concred_vw", "menu_pub_vw", 0, -200, 240, 120, hidden=True)
    picture("m_concred", "m_concred_pel", "menu_pub_pel", 0, -200, 240, 120, hidden=True)
    picture("m_concred", "m_concred_mar", "menu_pub_mar", 0, -200, 240, 120, hidden=True)

    # Profiles: five slots.
    window("menu", "m_conprof", "menu_panel", 160, -40, 820, 700)
    text("m_conprof", "m_conprof_title", 0, PAGE_TITLE_Y, 700, 40, key="menu/profiles/title", size=30)
    for n in range(1, 6):
        root = "m_conprof_%d" % n
        y = 205 - (n - 1) * 114
        null("m_conprof", root, 0, y, ITEM_W, 106)
        picture(root, root + "_bg", "menu_bar", 0, 0, ITEM_W, 106, alpha=204)
        text(root, root + "_txt1", -290, 0, 60, 40, value=str(n), size=30)
        text(root, root + "_txt2", -60, 18, 360, 36, size=26, align="Left")
        text(root, root + "_txt3", -60, -22, 360, 28, size=16, align="Left")
        picture(root, root + "_img1", "menu_badge", -290, 0, 70, 70)
        text(root, root + "_txt4", -290, 0, 60, 40, value=str(n), size=30)
        text(root, root + "_txt5", -60, 0, 360, 36, key="menu/profiles/empty", size=20, align="Left")
        # The name field leaves room for the buttons that choose and remove.
        null(root, root + "_edit", -50, 0, 360, 50)
        picture(root + "_edit", root + "_ed_i", "menu_field", 0, 0, 360, 50)
        text(root + "_edit", root + "_ed_t", 0, 0, 330, 40, size=24, align="Left")
        button(root, "btn_conprof_%d_1" % n, 230, 24, 150, 44, key="menu/profiles/select", size=18)
        button(root, "btn_conprof_%d_2" % n, 230, -24, 150, 44, key="menu/profiles/remove", size=18)
        button(root, "btn_conprof_%d_3" % n, 240, 0, 200, 50, key="menu/profiles/new", size=18)

    # The sandbox: scene and house pictures with their locks, and five value rows.
    window("menu", "m_consand", "menu_panel", 160, -40, 820, 700)
    text("m_consand", "m_consand_title", 0, PAGE_TITLE_Y, 700, 40, key="menu/sandbox/title", size=30)
    for n, (key, picture_name) in enumerate([("menu/sandbox/scene", "interface_menu_scene_1"),
                                             ("menu/sandbox/house", "interface_menu_building_1")], start=1):
        x = -200 if n == 1 else 200
        text("m_consand", "m_consand_%d_txt" % n, x, 260, 300, 30, key=key, size=20)
        picture("m_consand", "m_consand_%d_val" % n, picture_name, x, 130, 200, 200)
        picture("m_consand", "m_consand_%d_lck" % n, "menu_lock", x, 130, 80, 80, hidden=True)
        text("m_consand", "m_consand_%d_txt2" % n, x, 10, 300, 30, size=16, hidden=True)
        button("m_consand", "btn_consand_%dd" % n, x - 130, 130, 44, 44, value="<", texture="menu_button_small")
        button("m_consand", "btn_consand_%du" % n, x + 130, 130, 44, 44, value=">", texture="menu_button_small")
    rows = [(5, "menu/sandbox/cash"), (6, "menu/sandbox/time"), (7, "menu/sandbox/family"),
            (8, "menu/sandbox/labour"), (9, "menu/sandbox/difficulty")]
    for i, (n, key) in enumerate(rows):
        y = -40 - i * 56
        text("m_consand", "m_consand_%d_txt" % n, -195, y, 310, 36, key=key, size=20, align="Left")
        text("m_consand", "m_consand_%d_val" % n, 190, y, 200, 36, size=20)
        button("m_consand", "btn_consand_%dd" % n, 50, y, 40, 40, value="<", texture="menu_button_small")
        button("m_consand", "btn_consand_%du" % n, 330, y, 40, 40, value=">", texture="menu_button_small")

    # The hint bubble and the dialog, each on a layer of its own.
    window("RootPane", "m_hint", "menu_bubble", 160, 420, 600, 140)
    text("m_hint", "m_hint_txt1", 0, 35, 520, 40, size=26)
    text("m_hint", "m_hint_txt2", 0, -20, 520, 70, size=18)
    window("RootPane", "dlg_simple", "menu_dialog", 0, 0, 560, 280)
    text("dlg_simple", "dlg_simple_txt", 0, 40, 480, 140, size=22)
    button("dlg_simple", "btnt_dlgyes", -130, -90, 180, 56, key="dialog/yes")
    button("dlg_simple", "btnt_dlgno", 130, -90, 180, 56, key="dialog/no")
    button("dlg_simple", "btnt_dlgok", 0, -90, 180, 56, key="dialog/ok")


def hierarchy(name, depth):
    pad = "  " * depth
    children = tree.get(name, [])
    if not children:
        return '%s<node name="%s"/>\n' % (pad, name)
    out = '%s<node name="%s">\n' % (pad, name)
    for child in children:
        out += hierarchy(child, depth + 1)
    return out + '%s</node>\n' % pad


def fading(name, xml):
    """A pane that shows, hides or returns with its own animation and holds others takes them along in its
    fade: its alpha influences theirs."""
    if tree.get(name) and ('key="a_show"' in xml or 'key="a_return"' in xml):
        head = xml.index(">")
        xml = xml[:head] + ' influencedAlpha="true"' + xml[head:]
    return xml


def layout():
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!-- The main menu: the sky, the logos and the version on the base layer; the pages and side bars',
           '     under "menu", the hint bubble "m_hint" and the dialog "dlg_simple", each cloned onto a layer of',
           '     its own. Written by tools/layouts/interface_menu.py. -->',
           '<layoutDocument>', '  <head version="1"/>', '  <body>', '    <layout>', '      <paneSet>']
    for name, xml in panes:
        out.append('        ' + fading(name, xml))
    out += ['      </paneSet>', '      <paneHierarchy>']
    out.append(hierarchy("RootPane", 4).rstrip("\n"))
    out += ['      </paneHierarchy>', '      <groupSet/>', '      <screenSetting>',
            '        <layoutSize x="1280" y="1024"/>', '      </screenSetting>', '    </layout>', '  </body>',
            '</layoutDocument>']
    return "\n".join(out) + "\n"


def keys(values):
    return "".join('<key frame="%d" value="%g"/>' % (f, v) for f, v in values)


def timeline():
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!-- The timeline of interface_menu.ui. Written by tools/layouts/interface_menu.py. -->',
           '<animationDocument>', '  <head version="1"/>', '  <body>', '    <animType name="PainSRT">']
    for name in sorted(set(scale_keys) | set(rotate_keys)):
        targets = ""
        if name in scale_keys:
            k = keys(scale_keys[name])
            targets += '<target name="ScaleX">%s</target><target name="ScaleY">%s</target>' % (k, k)
        if name in rotate_keys:
            targets += '<target name="RotateZ">%s</target>' % keys(rotate_keys[name])
        out.append('      <pane name="%s">%s</pane>' % (name, targets))
    out += ['    </animType>', '    <animType name="VertexColor">']
    for name in sorted(alpha_keys):
        out.append('      <pane name="%s"><target name="PaneAlpha">%s</target></pane>' % (name, keys(alpha_keys[name])))
    out += ['    </animType>', '  </body>', '</animationDocument>']
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "data/ui/interface"
    build()
    with open(os.path.join(folder, "interface_menu.ui"), "w") as f:
        f.write(layout())
    with open(os.path.join(folder, "interface_menu.uia"), "w") as f:
        f.write(timeline())
