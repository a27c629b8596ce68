"""A second, independent TDS client against the test double: Debian's pure-Python pytds.

Logs in, runs a batch with rows, a batch the server refuses and a procedure call with output
values and a return status, and prints what it got as one JSON object. Any failure of the client
(missing, refused, or tripping over the double's answer) ends with a non-zero exit code.
"""
import json
import sys

import pytds


def main():
    port = int(sys.argv[1])
    out = {}
    with pytds.connect(server="127.0.0.1", port=port, database="ZELM", user="用户甲", password="密码;x",
                       appname="pytds", autocommit=True, login_timeout=10, timeout=10) as conn:
        with conn.cursor() as cur:
            cur.execute("SELECT *;")
            out["columns"] = [d[0] for d in cur.description]
            out["rows"] = [[None if v is None else str(v) for v in row] for row in cur.fetchall()]
            try:
                cur.execute("BAD;")
                out["error"] = None
            except pytds.Error as e:
                out["error"] = str(e)
            # The output values land at the positions the server's answer numbers them with.
            values = cur.callproc("[dbo].[XH_User_Power_Check]",
                                  (41, "用户01", pytds.output(param_type="INT"),
                                   pytds.output(param_type="NVARCHAR(1024)")))
            out["outputs"] = list(values[2:])
            out["status"] = cur.get_proc_return_status()
    print(json.dumps(out, ensure_ascii=False))


if __name__ == "__main__":
    main()
