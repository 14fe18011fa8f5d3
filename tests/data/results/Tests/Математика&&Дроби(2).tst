<Conf>
=:cntF
0
=:cntV
2
End <Conf>
