<Conf>
=:cntF
0
=:cntV
3
End <Conf>
