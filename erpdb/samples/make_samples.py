#!/usr/bin/env python3
"""Derives the error and edge-case sample supply files from the clean one.

abast_demo.txt itself comes from `erpdb generate abast_demo.txt --lines 14` (seed 1). Run this from the samples
folder after regenerating it; the output is committed, the build only embeds the files.
"""

CRLF = b"\r\n"


def fields(line: bytes) -> bytearray:
    return bytearray(line)


def put(line: bytearray, first: int, width: int, text: str, fill: str = " ", right: bool = False) -> None:
    """Writes text into positions first..first+width-1 (1-based), as the EPTA layout counts them."""
    data = text.encode("cp1252")
    assert len(data) <= width, (text, width)
    data = data.rjust(width, fill.encode()) if right else data.ljust(width, fill.encode())
    line[first - 1:first - 1 + width] = data


def clean_lines() -> list:
    with open("abast_demo.txt", "rb") as f:
        return [l for l in f.read().split(CRLF) if l]


def errors(base: list) -> bytes:
    out = []

    def variant(index: int, seq: int, **changes) -> None:
        line = fields(base[index])
        put(line, 1, 4, f"{seq:04d}")
        if "company" in changes:
            put(line, 52, 3, f"{changes['company']:03d}")
        if "plate" in changes:
            put(line, 5, 7, changes["plate"])
        if "product" in changes:
            put(line, 78, 3, changes["product"])
        if "attendant" in changes:
            put(line, 99, 19, f"{changes['attendant']:019d}")
        out.append(bytes(line))

    variant(0, 1)                                     # passes every check
    variant(1, 2, company=2)                          # another company's supply
    variant(2, 3, plate="ZZZ9999")                    # plate not parametrized
    variant(3, 4, plate="DEF5678", product="006")     # account asks for a cost object the plate row lacks
    variant(4, 5, plate="LOC2B34", product="001")     # plate row without a vehicle
    variant(5, 6, product="099")                      # product missing from the mapping
    variant(6, 7, product="007")                      # product mapped to no material
    variant(7, 8, attendant=104)                      # dismissed employee
    variant(8, 9, attendant=999)                      # nobody with that code
    variant(9, 10, company=2, plate="ZZZ9999", attendant=999)  # three entries in one message
    return CRLF.join(out) + CRLF


def limits(base: list) -> bytes:
    out = [b"", b"   ", b""]                          # blank lines before the first supply disappear
    first = fields(base[0])
    out.append(b"  \t" + bytes(first))                # blanks before the first line disappear too
    out.append(base[1])                               # exactly 202 characters
    out.append(base[2] + "  COLUNAS ALÉM DA 202 SÃO IGNORADAS".encode("cp1252"))
    out.append(base[3][:98])                          # ends after the time: the last eight fields are empty
    out.append(b"")                                   # a blank line in the middle stops the load at its date
    out.append(base[4])
    out.append(b"")                                   # blank lines and spaces after the last supply disappear
    out.append(b"    ")
    return CRLF.join(out) + CRLF + CRLF


def main() -> None:
    base = clean_lines()
    with open("abast_erros.txt", "wb") as f:
        f.write(errors(base))
    with open("abast_limites.txt", "wb") as f:
        f.write(limits(base))


if __name__ == "__main__":
    main()
