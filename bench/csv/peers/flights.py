"""Writes a CSV shaped like vega-datasets' flights written as CSV:
date,delay,distance,origin,destination, ROWS rows (3,000,000: about 106 MB),
the same bytes on every run.

    python3 flights.py OUT [ROWS]
"""
import random
import sys
from datetime import datetime, timedelta

AIRPORTS = [
    "ATL", "ORD", "DFW", "LAX", "PHX", "DEN", "IAH", "LAS", "DTW", "MSP", "SFO", "EWR", "STL",
    "SLC", "CLT", "BOS", "PHL", "SEA", "LGA", "MCO", "BWI", "CVG", "PIT", "IAD", "MDW", "TPA",
    "SAN", "DCA", "MIA", "OAK", "BNA", "HOU", "MCI", "SJC", "DAL", "MSY", "RDU", "SMF", "SAT",
]


def main():
    out = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 3_000_000
    rng = random.Random(2001)
    start = datetime(2001, 1, 1)
    span = 180 * 24 * 60  # half a year of minutes
    with open(out, "w", newline="") as f:
        f.write("date,delay,distance,origin,destination\n")
        lines = []
        for i in range(rows):
            when = start + timedelta(minutes=i * span // rows)
            origin, destination = rng.sample(AIRPORTS, 2)
            delay = rng.randint(-30, 60) if rng.random() < 0.97 else rng.randint(61, 900)
            lines.append("%s,%d,%d,%s,%s\n" % (when.strftime("%Y-%m-%d %H:%M:%S"), delay,
                                              rng.randint(30, 2700), origin, destination))
            if len(lines) == 65536:
                f.writelines(lines)
                lines.clear()
        f.writelines(lines)


main()
