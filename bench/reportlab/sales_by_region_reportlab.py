#!/usr/bin/env python3
"""The sales listing of sales_by_region.rpt, made with ReportLab's platypus.

    sales_by_region_reportlab.py DATABASE.db OUTPUT.pdf

Same page, columns, fonts and row heights as the .rpt: per region a dark heading row and the
column titles (both repeated on every page the region runs on to), one line per sale in date
order with quantity x unit value as its total, the region's count and sum, the grand total
at the end and "Página N de M" at the foot of every page. One platypus Table per region.
"""
import os
import sqlite3
import sys

from reportlab.lib import colors
from reportlab.lib.pagesizes import A4
from reportlab.lib.styles import ParagraphStyle
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas
from reportlab.platypus import (BaseDocTemplate, Frame, PageTemplate, Paragraph, Spacer, Table,
                                TableStyle)

DARK = colors.HexColor("#1f3b5c")
LIGHT = colors.HexColor("#e8eef5")
GREY = colors.HexColor("#5a6470")

MARGIN = 36  # points; 720 twips, as the .rpt
FOOTER = 18  # the page footer band above the bottom margin
PAGE_WIDTH, PAGE_HEIGHT = A4
WIDTH = PAGE_WIDTH - 2 * MARGIN

# Column widths in points, the .rpt's columns in twips / 20.
COLUMNS = [55, 165, 145, 26, 62, PAGE_WIDTH - 2 * MARGIN - 453]
TITLES = ["Data", "Cliente", "Produto", "Qtd", "Valor unit.", "Total"]
HEADING_ROW, TITLE_ROW, DETAIL_ROW, FOOTER_ROW, GRAND_ROW = 23, 15, 13, 26, 28

# Our engine draws DejaVu Sans and embeds it; ReportLab gets the same font when it is there.
DEJAVU = "/usr/share/fonts/truetype/dejavu/"
if os.path.exists(DEJAVU + "DejaVuSans.ttf"):
    for name, file in [("DV", "DejaVuSans.ttf"), ("DV-Bold", "DejaVuSans-Bold.ttf"),
                       ("DV-Italic", "DejaVuSans-Oblique.ttf"),
                       ("DV-BoldItalic", "DejaVuSans-BoldOblique.ttf")]:
        pdfmetrics.registerFont(TTFont(name, DEJAVU + file))
    REGULAR, BOLD, ITALIC, BOLD_ITALIC = "DV", "DV-Bold", "DV-Italic", "DV-BoldItalic"
else:
    REGULAR, BOLD, ITALIC, BOLD_ITALIC = (
        "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique")


def money(cents):
    """R$ #,##0.00 the Brazilian way, from whole cents."""
    sign = "-" if cents < 0 else ""
    reais, centavos = divmod(abs(cents), 100)
    return f"R$ {sign}{reais:,}".replace(",", ".") + f",{centavos:02d}"


def brazilian_date(iso):
    return f"{iso[8:10]}/{iso[5:7]}/{iso[0:4]}"


class NumberedCanvas(canvas.Canvas):
    """Keeps every page until the end, then writes them with "Página N de M"."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self._saved_page_states = []

    def showPage(self):
        self._saved_page_states.append(dict(self.__dict__))
        self._startPage()

    def save(self):
        total = len(self._saved_page_states)
        for state in self._saved_page_states:
            self.__dict__.update(state)
            self.draw_footer(total)
            super().showPage()
        super().save()

    def draw_footer(self, total):
        y = MARGIN + FOOTER
        self.setStrokeColor(GREY)
        self.setLineWidth(0.5)
        self.line(MARGIN, y - 2, MARGIN + WIDTH, y - 2)
        self.setFillColor(GREY)
        self.setFont(ITALIC, 7.5)
        self.drawString(MARGIN, y - 12, "Vendas por região")
        self.setFont(BOLD, 7.5)
        self.drawRightString(MARGIN + WIDTH, y - 12, f"Página {self._pageNumber} de {total}")


def region_table(name, rows):
    data = [[f"Região {name}", "", "", "", "", ""], TITLES]
    total = 0
    for date, client, product, quantity, value in rows:
        cents = round(value * 100)
        total += quantity * cents
        data.append([brazilian_date(date), client, product, str(quantity), money(cents),
                     money(quantity * cents)])
    table = Table(data, colWidths=COLUMNS,
                  rowHeights=[HEADING_ROW, TITLE_ROW] + [DETAIL_ROW] * len(rows), repeatRows=2)
    table.setStyle(TableStyle([
        ("FONT", (0, 0), (-1, -1), REGULAR, 8),
        ("VALIGN", (0, 0), (-1, -1), "MIDDLE"),
        ("LEFTPADDING", (0, 0), (-1, -1), 3),
        ("RIGHTPADDING", (0, 0), (-1, -1), 3),
        ("TOPPADDING", (0, 0), (-1, -1), 0),
        ("BOTTOMPADDING", (0, 0), (-1, -1), 0),
        ("ALIGN", (3, 1), (-1, -1), "RIGHT"),
        ("SPAN", (0, 0), (-1, 0)),
        ("BACKGROUND", (0, 0), (-1, 0), DARK),
        ("TEXTCOLOR", (0, 0), (-1, 0), colors.white),
        ("FONT", (0, 0), (-1, 0), BOLD, 11),
        ("LEFTPADDING", (0, 0), (-1, 0), 6),
        ("BACKGROUND", (0, 1), (-1, 1), LIGHT),
        ("TEXTCOLOR", (0, 1), (-1, 1), DARK),
        ("FONT", (0, 1), (-1, 1), BOLD, 8),
    ]))
    return table, total


def summary_table(label, count, cents, height, size, boxed):
    table = Table([[label, f"{count} vendas", money(cents)]],
                  colWidths=[253, 129, WIDTH - 382], rowHeights=[height])
    style = [
        ("VALIGN", (0, 0), (-1, -1), "MIDDLE"),
        ("LEFTPADDING", (0, 0), (-1, -1), 3),
        ("RIGHTPADDING", (0, 0), (-1, -1), 3),
        ("FONT", (0, 0), (0, 0), BOLD, size),
        ("TEXTCOLOR", (0, 0), (0, 0), DARK),
        ("FONT", (1, 0), (1, 0), REGULAR, 8),
        ("TEXTCOLOR", (1, 0), (1, 0), GREY),
        ("ALIGN", (1, 0), (-1, 0), "RIGHT"),
        ("FONT", (2, 0), (2, 0), BOLD, size),
        ("TEXTCOLOR", (2, 0), (2, 0), DARK),
    ]
    if boxed:
        style += [("BACKGROUND", (0, 0), (-1, -1), LIGHT), ("BOX", (0, 0), (-1, -1), 1, DARK)]
    else:
        style += [("LINEABOVE", (0, 0), (-1, 0), 1, DARK)]
    table.setStyle(TableStyle(style))
    return table


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: sales_by_region_reportlab.py DATABASE.db OUTPUT.pdf")
    database, output = sys.argv[1], sys.argv[2]

    db = sqlite3.connect(f"file:{database}?mode=ro", uri=True)
    # Region names sort the same byte-wise as by language (see make_sales_db.py).
    cursor = db.execute(
        "SELECT r.nome, v.data, v.cliente, v.produto, v.quantidade, v.valor"
        " FROM vendas v JOIN regioes r ON r.id = v.regiao_id"
        " ORDER BY r.nome, v.data, v.id")

    story = [
        Paragraph("Vendas por região", ParagraphStyle(
            "title", fontName=BOLD, fontSize=14, leading=18, textColor=DARK)),
        Paragraph("Vendas de 2024 por região, com total de cada região e total geral",
                  ParagraphStyle("subtitle", fontName=ITALIC, fontSize=8, leading=11,
                                 textColor=GREY)),
        Spacer(1, 1),
    ]
    grand_count = grand_total = 0
    region, rows = None, []

    def close_region():
        nonlocal grand_count, grand_total
        table, total = region_table(region, rows)
        story.append(table)
        story.append(summary_table(f"Total da região {region}", len(rows), total,
                                   FOOTER_ROW, 9, boxed=False))
        grand_count += len(rows)
        grand_total += total

    for name, *row in cursor:
        if name != region:
            if rows:
                close_region()
            region, rows = name, []
        rows.append(row)
    if rows:
        close_region()
    db.close()
    story.append(Spacer(1, 3))
    story.append(summary_table("Total geral", grand_count, grand_total, GRAND_ROW - 6, 10,
                               boxed=True))

    # SimpleDocTemplate's frame pads its content by 6 points; the .rpt's area has no padding.
    document = BaseDocTemplate(output, pagesize=A4, title="Vendas por região")
    frame = Frame(MARGIN, MARGIN + FOOTER, WIDTH, PAGE_HEIGHT - 2 * MARGIN - FOOTER,
                  leftPadding=0, rightPadding=0, topPadding=0, bottomPadding=0)
    document.addPageTemplates([PageTemplate(id="listagem", frames=[frame])])
    document.build(story, canvasmaker=NumberedCanvas)


if __name__ == "__main__":
    main()
