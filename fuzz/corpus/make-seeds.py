#!/usr/bin/env python3
"""Writes the seeds that look like a user's files into the targets' folders here: a CSV of 1,000
rows, a workbook with shared strings and dates, the ZIP entries a workbook has, texts in each
encoding, IBM i replies with rows, update manifests, a secrets file and log lines. The label,
settings and history seeds are written by the program's own code (fuzz/make_seeds.cpp).
Run again after changing it (the workbook carries the time it was made; the rest comes out the same).
    fuzz/corpus/make-seeds.py
"""
import base64
import datetime
import io
import json
import pathlib
import random
import struct
import zipfile

import openpyxl

here = pathlib.Path(__file__).resolve().parent
rng = random.Random(20261216)


def put(target, name, data):
    folder = here / target
    folder.mkdir(exist_ok=True)
    (folder / name).write_bytes(data)


# --- delimited text: the first byte is the target's settings byte (0: detect everything, header)
cities = ["San Salvador", "Santa Ana", "San Miguel", "Soyapango", "Mejicanos", "Santa Tecla", "Apopa"]
lines = ["codigo;nombre;ciudad;precio;fecha;lote;cantidad"]
for i in range(1000):
    name = f"Producto {i % 97} «{cities[i % 7]}»" if i % 13 else f'"Caja; grande ""XL"" {i}"'
    lines.append(f"{i:06d};{name};{cities[i % 7]};{(i * 37 % 10000) / 100:.2f};"
                 f"{(datetime.date(2026, 1, 1) + datetime.timedelta(days=i)).strftime('%d/%m/%Y')};L{i % 40};{i % 9 + 1}")
csv_utf8 = ("\r\n".join(lines) + "\r\n").encode("utf-8")
put("fuzz_csv", "rows-1000-semicolon", b"\x00" + csv_utf8)
put("fuzz_csv", "rows-1000-comma-1252", b"\x11" + csv_utf8.decode("utf-8").replace(";", ",")
    .replace("«", '"').replace("»", '"').encode("cp1252", "replace"))
put("fuzz_csv", "rows-1000-utf16-bom", b"\x00" + b"\xff\xfe" + "\n".join(lines[:200]).encode("utf-16-le"))

# --- a workbook: shared strings, dates and times in date styles, numbers, a formula's cached value
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Productos"
sheet.append(["Código", "Nombre", "Precio", "Vence", "Hora", "Cantidad", "Total"])
for i in range(1, 301):
    sheet.append([f"P-{i:05d}", f"Producto {i % 50}", round(i * 1.25, 2), datetime.date(2026, 1, 1) + datetime.timedelta(days=i),
                  datetime.time(8 + i % 10, i % 60), i % 12, f"=C{i + 1}*F{i + 1}"])
for row in sheet.iter_rows(min_row=2, min_col=4, max_col=4):
    row[0].number_format = "dd/mm/yyyy"
other = book.create_sheet("Clientes")
other.append(["Nombre", "Alta"])
for i in range(40):
    other.append([f"Cliente {i} Ñandú", datetime.datetime(2025, 5, 1 + i % 28, 10, 30)])
buffer = io.BytesIO()
book.save(buffer)
workbook = buffer.getvalue()
put("fuzz_xlsx", "workbook-shared-strings-dates.xlsx", b"\x00" + workbook)
with zipfile.ZipFile(io.BytesIO(workbook)) as z:
    put("fuzz_xlsx", "products-sheet-part", b"\x01" + z.read("xl/worksheets/sheet1.xml"))

# --- ZIP files as they come: the workbook itself, one stored and one deflated entry
put("fuzz_zip", "workbook.xlsx", workbook)
small = io.BytesIO()
with zipfile.ZipFile(small, "w") as z:
    z.writestr(zipfile.ZipInfo("[Content_Types].xml"), b"<Types/>", compress_type=zipfile.ZIP_STORED)
    z.writestr("xl/workbook.xml", b"<workbook>" + b"<sheet/>" * 200 + b"</workbook>", compress_type=zipfile.ZIP_DEFLATED)
put("fuzz_zip", "stored-and-deflated.zip", small.getvalue())

# --- texts: the first byte picks the encoding (0 detect, 1 UTF-8, 2 UTF-16LE, 3 UTF-16BE, 4 1252)
text = "Nombre;Dirección;Teléfono\r\nJosé Peña;Av. Roosevelt #1520;2600-0000\r\n€ 12,50 — «oferta»\r\n"
put("fuzz_text_decoding", "utf8-detected", b"\x00" + text.encode("utf-8"))
put("fuzz_text_decoding", "utf8-bom", b"\x01" + b"\xef\xbb\xbf" + text.encode("utf-8"))
put("fuzz_text_decoding", "utf16le-bom", b"\x02" + b"\xff\xfe" + text.encode("utf-16-le"))
put("fuzz_text_decoding", "utf16be", b"\x03" + text.encode("utf-16-be"))
put("fuzz_text_decoding", "cp1252-detected", b"\x00" + text.encode("cp1252"))


# --- IBM i database replies: a 40-byte header, then LL/CP items; the first byte picks the CCSID
def be32(v):
    return struct.pack(">I", v & 0xFFFFFFFF)


def be16(v):
    return struct.pack(">H", v & 0xFFFF)


def item(cp, data):
    return be32(6 + len(data)) + be16(cp) + data


def ebcdic(s):
    return s.encode("cp037")


def reply(columns, rows, indicator=2):
    """columns: (name, sql type, length, scale, precision); rows: lists of field bytes or None."""
    names = [item(0x3840, be16(37) + ebcdic(c[0])) for c in columns]
    header = 16
    described = header + 48 * len(columns)
    descriptions = b""
    offset = described
    for (name, sql_type, length, scale, precision), name_item in zip(columns, names):
        d = bytearray(48)
        d[2:4] = be16(sql_type)
        d[4:8] = be32(length)
        d[8:10] = be16(scale)
        d[10:12] = be16(precision)
        d[12:14] = be16(37)
        d[32:36] = be32(offset)
        d[36:40] = be32(len(name_item))
        descriptions += bytes(d)
        offset += len(name_item)
    row_size = sum(c[2] for c in columns)
    fmt = bytes(4) + be32(len(columns)) + bytes(4) + be32(row_size) + descriptions + b"".join(names)
    indicators = b""
    records = b""
    for row in rows:
        for value, column in zip(row, columns):
            indicators += be16(0xFFFF if value is None else 0)
            records += value if value is not None else bytes(column[2])
    data = bytes(4) + be32(len(rows)) + be16(len(columns)) + be16(indicator) + bytes(4) + be32(row_size) + indicators + records
    return bytes(40) + item(0x3812, fmt) + item(0x380E, data)


def packed(value, length, scale):
    digits = str(abs(int(round(value * 10 ** scale)))).rjust(length * 2 - 1, "0")
    nibbles = digits + ("D" if value < 0 else "C")
    return bytes.fromhex(nibbles)


columns = [("CODIGO", 452, 8, 0, 0), ("NOMBRE", 452, 20, 0, 0), ("PRECIO", 484, 5, 2, 9), ("CANTIDAD", 497, 4, 0, 0),
           ("VENCE", 384, 10, 0, 0)]
rows = []
for i in range(60):
    rows.append([ebcdic(f"P{i:07d}"), ebcdic(f"Producto {i}".ljust(20)), packed(i * 1.25 - 3, 5, 2),
                 be32(i * 7 - 100), ebcdic(f"2026-0{1 + i % 9}-1{i % 10}") if i % 11 else None])
put("fuzz_ibmi_reply", "products-60-rows", b"\x00" + reply(columns, rows))
put("fuzz_ibmi_reply", "products-3-rows-284", b"\x09" + reply(columns, rows[:3]))
put("fuzz_ibmi_reply", "one-graphic-column", b"\x04" + reply([("TEXTO", 468, 8, 0, 0)], [[b"\x00\xd1\x00\x4f\x00A\x00B"]]))

# --- update manifests: 0 a token as downloaded, 1 a payload the target signs, 2 a version
payload = json.dumps({"version": "1.4.2", "publicada": "2026-11-30", "minima": "1.2.0", "notas": "Arreglos de impresión",
                      "paquetes": {"linux-x64": {"url": "https://www.tarel.example/d/tarel_1.4.2_amd64.deb",
                                                 "sha256": "ab" * 32, "bytes": 48123904},
                                   "win-x64": {"url": "https://www.tarel.example/d/tarel.msi", "sha256": "cd" * 32,
                                               "bytes": 51000000}}}, ensure_ascii=False).encode("utf-8")
url64 = lambda b: base64.urlsafe_b64encode(b).rstrip(b"=")
put("fuzz_update_manifest", "token", b"\x00" + url64(payload) + b"." + url64(bytes(rng.randrange(256) for _ in range(71))))
put("fuzz_update_manifest", "payload-signed-here", b"\x01" + payload)
put("fuzz_update_manifest", "version", b"\x02" + b"1.4.0.2")
put("fuzz_update_manifest", "hashes", b"\x03" + b"AB" * 32 + b" ab" * 32)

# --- the secrets file: names to Base64 of the protected bytes ("p:" is the target's protection)
secrets = {f"db|servidor{i}|base|usuario{i}": base64.b64encode(f"p:Clave {2020 + i};x".encode()).decode() for i in range(12)}
secrets["global|srv|db|ana"] = base64.b64encode("p:contraseña".encode()).decode()
put("fuzz_secret_store", "twelve-entries", json.dumps(secrets, separators=(",", ":")).encode())
damaged = dict(secrets)
damaged["db|roto"] = 42
put("fuzz_secret_store", "one-damaged-entry", json.dumps(damaged, separators=(",", ":")).encode())

# --- log text around a password (the target reads: the text before, the password, the text after)
put("fuzz_redact", "spaces", b"2026-12-16 10:00:00 \xc2\xb7 Inicio\\Clave 2024\\Error de conexi\xc3\xb3n\r\n--\x00")
put("fuzz_redact", "braces", b"Interfaz\\{ab}}c;d\\ detalle\x03")
put("fuzz_redact", "quotes", b"x\\\"a\"\"b;c\"\\y\x01")

# --- the structure-aware targets take any bytes: a few fixed random runs to start from
for target in ("fuzz_printer_code", "fuzz_label_members"):
    for n in range(4):
        put(target, f"random-{n}", bytes(rng.randrange(256) for _ in range(64 << n)))

# --- connection options: the typed fields and password lead, each ended by a backslash, the
# options follow; the last bytes pick the provider (0 DSN, 1 SQL Server, 2 IBM i, 3 MySQL), a
# password the user typed (bit 0) and TLS
def connection(provider, dsn, server, database, user, options, typed_password=None, secure=True):
    head = b"".join(f.encode() + b"\\ " for f in (dsn, server, database, user))
    if typed_password is not None:
        head += typed_password.encode() + b"\\ "
    return head + options.encode() + bytes([1 if secure else 0, 0 if typed_password is not None else 1, provider])


put("fuzz_connection_options", "dsn-sqlite-settings", connection(0, "Stock", "", "", "", "Timeout=5;StepAPI=1;NoTXN=1"))
put("fuzz_connection_options", "dsn-mariadb-user", connection(0, "Ventas", "", "", "lector", "CHARSET=utf8mb4;CONN_TIMEOUT=5",
                                                             "S3cr;{e}t=x"))
put("fuzz_connection_options", "dsn-refused-keys", connection(0, "Stock", "", "", "u", "LoadExt=/tmp/x.so;INITSTMT=DELETE FROM t"))
put("fuzz_connection_options", "dsn-quoted-value", connection(0, "Stock", "", "", "", "Foo=\"x;Database=otra.sqlite;z=\";a==b='x;K=v'"))
put("fuzz_connection_options", "sqlserver", connection(1, "", "SRV01", "Stock", "ana", "TDS_Version=7.4;Language=us_english"))
put("fuzz_connection_options", "ibmi", connection(2, "", "as400", "ETIQ", "ana", "NAM=1;CMT=0;DFT=5"))
put("fuzz_connection_options", "mysql", connection(3, "", "db", "tarel", "lector", "Connection Timeout=5;Compress=true"))

# --- a label's own queries, as users write them for each server
queries = {
    "select-params": "SELECT Codigo, Nombre FROM ARTICULOS WHERE Stock > {Minimo} AND Nombre <> '{x}' ORDER BY 1",
    "with-recursive": "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < {Hasta}),\n"
                      "  c AS MATERIALIZED (SELECT n FROM s) SELECT * FROM c; -- fin",
    "with-delete": "WITH w AS (SELECT 1) DELETE FROM ARTICULOS",
    "comments-quotes": "/* lista */ SELECT \"a\", [b], `t`.a FROM t -- {no}\nWHERE a = {Lote} /* {tampoco} */",
    "join-subquery": "SELECT t.a, (SELECT COUNT(*) FROM ARTICULOS WHERE Stock > t.b) FROM t JOIN v ON v.a = t.a "
                     "WHERE t.b IN (SELECT Stock FROM ARTICULOS WHERE Codigo LIKE '{Prefijo}%' || {Sufijo})",
    "two-statements": "SELECT 1; INSERT INTO t VALUES ({a}, 2)",
    "mysql-hash": "SELECT a FROM t # {x}\nWHERE b = 'it\\'s {y}' AND a = {z}",
    "call-own-delete": "CALL limpia()",
    "call-commit": "CALL confirma()",
    "call-function": "SELECT anota() AS x",
    "call-sys": "CALL sys.execute_prepared_stmt('DELETE FROM trampa.t')",
    "outfile-string": "SELECT 'a' AS x # INTO OUTFILE '/tmp/x'\n",
    "outfile-relative": "SELECT 1 INTO OUTFILE 'salida'",
    "dumpfile": "SELECT 'x' INTO DUMPFILE 'volcado'",
    "sequence": "SELECT NEXT VALUE FOR serie, NEXTVAL(serie)",
    "quote-modes": "SELECT 1 AS \"\\\", '\\'', NEXTVAL(serie) AS y # \" # '",
}
for name, text in queries.items():
    put("fuzz_label_query", name, text.encode())
