#!/usr/bin/python3
"""Draws every picture of the wizard into resources/images/.

The pictures are this project's own drawings, made from plain shapes. The build does not run
this script: its output is committed, so a build needs no drawing tools. Run it again after a
change and commit the script together with the images it wrote.

Needs Debian's python3-pil (Pillow) and fonts-dejavu-core (the digits of the step icons).
Usage: /usr/bin/python3 resources/draw_images.py [output folder]
"""

import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

LANCZOS = getattr(Image, "Resampling", Image).LANCZOS
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# Colours of the pictures.
BLUE = (30, 110, 200, 255)
BLUE_DARK = (18, 70, 140, 255)
SKY_TOP = (70, 160, 235)
SKY_BOTTOM = (25, 95, 185)
WHITE = (255, 255, 255, 255)
SUN = (255, 196, 40, 255)
BODY = (236, 240, 244, 255)
BODY_EDGE = (150, 160, 172, 255)
SCREEN = (40, 56, 72, 255)
SCREEN_TEXT = (120, 220, 255, 255)
CABLE = (60, 64, 70, 255)
METAL = (185, 190, 198, 255)
METAL_DARK = (120, 126, 134, 255)
GREEN = (40, 170, 70, 255)
RED = (215, 45, 45, 255)
BAR_ON = (45, 55, 65, 255)
BAR_OFF = (200, 205, 210, 255)

# Every picture is drawn this many times larger, then scaled down: smooth edges.
SS = 4


def canvas(w, h):
    """A transparent drawing surface SS times the final size."""
    img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def finish(img, w, h):
    return img.resize((w, h), LANCZOS)


def s(*values):
    """Final-size coordinates to drawing coordinates."""
    return [v * SS for v in values]


def rounded(draw, box, radius, fill=None, outline=None, width=1):
    draw.rounded_rectangle(s(*box), radius=radius * SS, fill=fill, outline=outline,
                           width=max(1, int(width * SS)))


def cloud(draw, x, y, scale, fill):
    """A cloud whose lower left corner is near (x, y), in final-size units."""
    for cx, cy, r in ((0.30, -0.28, 0.24), (0.58, -0.42, 0.30), (0.86, -0.26, 0.22)):
        draw.ellipse(s(x + (cx - r) * scale, y + (cy - r) * scale,
                       x + (cx + r) * scale, y + (cy + r) * scale), fill=fill)
    rounded(draw, (x + 0.06 * scale, y - 0.30 * scale, x + 1.08 * scale, y), 0.15 * scale,
            fill=fill)


def sun(draw, cx, cy, r, fill):
    for i in range(12):
        a = i * math.pi / 6
        x0, y0 = cx + math.cos(a) * r * 1.25, cy + math.sin(a) * r * 1.25
        x1, y1 = cx + math.cos(a) * r * 1.65, cy + math.sin(a) * r * 1.65
        draw.line(s(x0, y0, x1, y1), fill=fill, width=int(r * 0.22 * SS))
    draw.ellipse(s(cx - r, cy - r, cx + r, cy + r), fill=fill)


def station(draw, x, y, w, h):
    """The weather station: a tall rounded body with a small display, top left at (x, y)."""
    rounded(draw, (x, y, x + w, y + h), w * 0.22, fill=BODY, outline=BODY_EDGE, width=2)
    # The display shows a temperature-like row of segments.
    sx0, sy0 = x + w * 0.16, y + h * 0.14
    sx1, sy1 = x + w * 0.84, y + h * 0.42
    rounded(draw, (sx0, sy0, sx1, sy1), w * 0.06, fill=SCREEN)
    seg_w = (sx1 - sx0) * 0.16
    for i in range(3):
        bx = sx0 + (sx1 - sx0) * (0.12 + i * 0.26)
        rounded(draw, (bx, sy0 + (sy1 - sy0) * 0.25, bx + seg_w, sy1 - (sy1 - sy0) * 0.25),
                1, fill=SCREEN_TEXT)
    # Air slots near the base.
    for i in range(4):
        ly = y + h * (0.62 + i * 0.07)
        rounded(draw, (x + w * 0.28, ly, x + w * 0.72, ly + h * 0.025), 1, fill=BODY_EDGE)


def micro_usb_plug(draw, x, y, length, points_left):
    """A micro-USB plug whose tip is at (x, y): trapezoid metal shell, then the boot. Returns
    the point where the cable leaves the boot."""
    d = 1 if points_left else -1  # from the tip towards the cable
    shell = length * 0.45
    boot = length * 0.55
    bx0, bx1 = sorted((x + d * shell, x + d * (shell + boot)))
    rounded(draw, (bx0, y - 9, bx1, y + 9), 4, fill=CABLE)
    draw.polygon([tuple(s(x, y - 5)), tuple(s(x + d * shell, y - 6)),
                  tuple(s(x + d * shell, y + 6)), tuple(s(x, y + 5))], fill=METAL)
    mx0, mx1 = sorted((x, x + d * shell))
    draw.line(s(mx0 + 2, y, mx1 - 2, y), fill=METAL_DARK, width=2 * SS)
    return (bx1, y) if points_left else (bx0, y)


def cable_path(draw, points, width):
    draw.line([tuple(s(px, py)) for px, py in points], fill=CABLE, width=int(width * SS),
              joint="curve")
    for px, py in (points[0], points[-1]):
        r = width / 2
        draw.ellipse(s(px - r, py - r, px + r, py + r), fill=CABLE)


def curve(p0, p1, p2, p3, n=40):
    """Points of a cubic Bezier curve."""
    pts = []
    for i in range(n + 1):
        t = i / n
        a, b, c, d = (1 - t) ** 3, 3 * (1 - t) ** 2 * t, 3 * (1 - t) * t ** 2, t ** 3
        pts.append((a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0],
                    a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]))
    return pts


def app_icon():
    w = h = 256
    img, draw = canvas(w, h)
    # Sky: a rounded square with a vertical gradient.
    sky = Image.new("RGBA", img.size)
    sd = ImageDraw.Draw(sky)
    for row in range(img.size[1]):
        t = row / (img.size[1] - 1)
        c = tuple(int(SKY_TOP[i] + (SKY_BOTTOM[i] - SKY_TOP[i]) * t) for i in range(3))
        sd.line([(0, row), (img.size[0], row)], fill=c + (255,))
    mask = Image.new("L", img.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle(s(8, 8, 248, 248), radius=48 * SS, fill=255)
    img.paste(sky, (0, 0), mask)
    sun(draw, 170, 78, 30, SUN)
    cloud(draw, 112, 132, 110, WHITE)
    station(draw, 44, 96, 70, 128)
    return finish(img, w, h)


def plug_picture(plugged):
    w, h = 320, 220
    img, draw = canvas(w, h)
    if plugged:
        # The plug's metal shell sits inside the socket, so the body is drawn over it.
        end = micro_usb_plug(draw, 122, 158, 40, points_left=True)
        cable_path(draw, curve(end, (230, 158), (225, 90), (300, 80)), 7)
        station(draw, 40, 20, 100, 180)
        # A small green light: the station has power.
        draw.ellipse(s(82, 106, 98, 122), fill=GREEN)
    else:
        station(draw, 40, 20, 100, 180)
        # The empty socket on the right side of the body.
        rounded(draw, (134, 152, 140, 164), 1, fill=SCREEN)
        end = micro_usb_plug(draw, 176, 158, 40, points_left=True)
        cable_path(draw, curve(end, (270, 158), (250, 90), (305, 80)), 7)
        draw.ellipse(s(82, 106, 98, 122), fill=BODY_EDGE)
        # Arrow: plug it in.
        draw.line(s(180, 128, 158, 128), fill=BLUE, width=4 * SS)
        draw.polygon([tuple(s(150, 128)), tuple(s(162, 119)), tuple(s(162, 137))], fill=BLUE)
    return finish(img, w, h)


def usb_cable():
    w, h = 280, 110
    img, draw = canvas(w, h)
    # A coiled cable with the micro-USB plug at its right end and a flat USB-A plug at its left.
    end = micro_usb_plug(draw, 274, 55, 44, points_left=False)
    pts = curve(end, (160, 55), (170, 95), (120, 95)) + \
        curve((120, 95), (60, 95), (110, 15), (70, 20))[1:] + \
        curve((70, 20), (50, 22), (52, 55), (44, 55))[1:]
    cable_path(draw, pts, 6)
    rounded(draw, (6, 45, 44, 65), 4, fill=CABLE)
    rounded(draw, (0, 47, 14, 63), 1, fill=METAL)
    return finish(img, w, h)


def step_icon(n, filled):
    w = h = 48
    img, draw = canvas(w, h)
    if filled:
        draw.ellipse(s(2, 2, 46, 46), fill=BLUE)
        colour = WHITE
    else:
        draw.ellipse(s(3, 3, 45, 45), outline=BLUE, width=3 * SS)
        colour = BLUE
    font = ImageFont.truetype(FONT_BOLD, 28 * SS)
    draw.text((24 * SS, 24 * SS), str(n), font=font, fill=colour, anchor="mm")
    return finish(img, w, h)


def tick():
    w = h = 20
    img, draw = canvas(w, h)
    draw.line(s(3.5, 10.5, 8, 15, 16.5, 4.5), fill=GREEN, width=3 * SS, joint="curve")
    for px, py in ((3.5, 10.5), (8, 15), (16.5, 4.5)):
        draw.ellipse(s(px - 1.5, py - 1.5, px + 1.5, py + 1.5), fill=GREEN)
    return finish(img, w, h)


def cross():
    w = h = 20
    img, draw = canvas(w, h)
    for x0, y0, x1, y1 in ((4.5, 4.5, 15.5, 15.5), (15.5, 4.5, 4.5, 15.5)):
        draw.line(s(x0, y0, x1, y1), fill=RED, width=3 * SS)
        for px, py in ((x0, y0), (x1, y1)):
            draw.ellipse(s(px - 1.5, py - 1.5, px + 1.5, py + 1.5), fill=RED)
    return finish(img, w, h)


def padlock(draw, x, y, struck):
    """A padlock 14 wide and 18 high with its top left at (x, y)."""
    draw.arc(s(x + 2.5, y, x + 11.5, y + 11), 180, 360, fill=BAR_ON, width=2 * SS)
    draw.line(s(x + 2.5, y + 5.5, x + 2.5, y + 8), fill=BAR_ON, width=2 * SS)
    draw.line(s(x + 11.5, y + 5.5, x + 11.5, y + 8), fill=BAR_ON, width=2 * SS)
    rounded(draw, (x, y + 8, x + 14, y + 18), 2, fill=BAR_ON)
    draw.ellipse(s(x + 5.5, y + 11, x + 8.5, y + 14), fill=BODY)
    if struck:
        draw.line(s(x - 2, y + 19, x + 16, y - 1), fill=WHITE, width=4 * SS)
        draw.line(s(x - 2, y + 19, x + 16, y - 1), fill=RED, width=2 * SS)


def wifi_icon(level, suffix):
    """Signal bars (level 0: none lit, 3: all lit) and, for a secured network, a padlock."""
    w, h = 60, 26
    img, draw = canvas(w, h)
    for i in range(3):
        bh = 7 + i * 6
        x0 = 6 + i * 8
        rounded(draw, (x0, 23 - bh, x0 + 5, 23), 1, fill=BAR_ON if i < level else BAR_OFF)
    if suffix:
        padlock(draw, 38, 4, struck=(suffix == "SU"))
    return finish(img, w, h)


def loader_frames():
    """Twelve frames of a ring of twelve dots; the bright dot moves on by one each frame."""
    size = 32
    frames = []
    for f in range(12):
        img, draw = canvas(size, size)
        for i in range(12):
            age = (f - i) % 12
            shade = max(0, 255 - age * 18)
            a = i * math.pi / 6 - math.pi / 2
            cx, cy = 16 + math.cos(a) * 11, 16 + math.sin(a) * 11
            r = 2.6
            colour = (int(BLUE_DARK[0] + (255 - shade) * 0.7), int(BLUE_DARK[1] + (255 - shade) * 0.65),
                      int(BLUE_DARK[2] + (255 - shade) * 0.4), 255)
            draw.ellipse(s(cx - r, cy - r, cx + r, cy + r), fill=colour)
        frames.append(finish(img, size, size))
    return frames


def save_gif(frames, path):
    """An animated GIF with one transparent palette entry: pixels below half cover vanish."""
    out = []
    for frame in frames:
        alpha = frame.getchannel("A")
        rgb = Image.new("RGB", frame.size, (255, 255, 255))
        rgb.paste(frame, mask=alpha)
        pal = rgb.convert("P", palette=Image.ADAPTIVE, colors=255)
        # Index 255 is left free for the transparent pixels.
        transparent = alpha.point(lambda v: 255 if v < 128 else 0)
        pal.paste(255, mask=transparent)
        out.append(pal)
    out[0].save(path, save_all=True, append_images=out[1:], duration=80, loop=0,
                transparency=255, disposal=2, optimize=False)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "images")
    os.makedirs(outdir, exist_ok=True)

    def save(img, name):
        img.save(os.path.join(outdir, name), optimize=True)

    save(app_icon(), "HBQAppIcon.png")
    save(plug_picture(True), "HBQPlugIn.png")
    save(plug_picture(False), "HBQPlugOut.png")
    save(usb_cable(), "USBCable.png")
    for n in (1, 2, 3):
        save(step_icon(n, True), "Step%d_Blue.png" % n)
        save(step_icon(n, False), "Step%d_Blue_Empty.png" % n)
    save(tick(), "Valid.png")
    save(cross(), "Invalid.png")
    for level in range(4):
        for suffix in ("", "S", "SU"):
            save(wifi_icon(level, suffix), "WifiRSSI%d%s.png" % (level, suffix))
    save_gif(loader_frames(), os.path.join(outdir, "Loader.gif"))


if __name__ == "__main__":
    main()
